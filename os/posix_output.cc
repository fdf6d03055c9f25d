// SPDX-License-Identifier: Apache-2.0
#include "os/posix_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "os/error.h"
#include "os/output_steps.h"
#include "os/posix_io.h"

namespace m2order {
namespace {

// The signals that end a process that is interrupted.
constexpr int kInterrupts[] = {SIGHUP, SIGINT, SIGTERM};

// As many symbolic links as Linux follows in one path.
constexpr int kMostLinks = 40;

// Names tried for an unnamed temporary file before it is renamed into place.
constexpr int kTemporaryNames = 100;

sigset_t InterruptSet() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int signal : kInterrupts) ::sigaddset(&set, signal);
  return set;
}

// Holds kInterrupts off while it lives; one that comes meanwhile is
// delivered when it goes.
class HeldInterrupts {
 public:
  HeldInterrupts() {
    const sigset_t set = InterruptSet();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HeldInterrupts() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;

 private:
  sigset_t old_;
};

// The named temporary files there are, for RemoveTemporariesAndDie. Changed
// only while interrupts are held, so that the handler never sees it half
// changed; never destroyed, as a signal may come while the process exits.
std::vector<const char*>* const g_temporaries = new std::vector<const char*>;

extern "C" void RemoveTemporariesAndDie(int signal) {
  for (const char* path : *g_temporaries) ::unlink(path);
  ::signal(signal, SIG_DFL);
  // Delivered once the handler returns, as the signal is held till then.
  ::raise(signal);
}

// Has kInterrupts remove the named temporary files before they end the
// process, where they would end it: a signal ignored (as nohup ignores
// SIGHUP) or handled otherwise is left so. REQUIRES: interrupts are held.
void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = RemoveTemporariesAndDie;
  action.sa_mask = InterruptSet();
  for (const int signal : kInterrupts) {
    struct sigaction old;
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 || LastError() != EINTR) return fd;
  }
}

// The directory that holds `path`, "." when it names none.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

int ReadLink(const std::string& path, std::string* link) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return LastError();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      *link = std::move(buffer);
      return 0;
    }
    buffer.resize(2 * buffer.size());
  }
}

// Sets *target to the file `path` leads to, the symbolic links at its end
// followed as open follows them, whether or not the last one leads to a
// file that is there.
int FollowLinks(std::string path, std::string* target) {
  for (int links = 0;; ++links) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      *target = std::move(path);
      return 0;
    }
    if (links == kMostLinks) return ELOOP;
    std::string link;
    if (const int error = ReadLink(path, &link); error != 0) return error;
    if (!link.empty() && link.front() == '/') {
      path = std::move(link);
    } else {
      path = path.substr(0, path.rfind('/') + 1) + link;
    }
  }
}

// The permissions a file the user creates gets.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// One output on its way: written, then put in place by Commit, or else
// discarded when the object goes.
class PreparedOutput {
 public:
  PreparedOutput() = default;
  ~PreparedOutput();
  PreparedOutput(const PreparedOutput&) = delete;
  PreparedOutput& operator=(const PreparedOutput&) = delete;

  int Prepare(const Output& output, Temporaries temporaries);
  // REQUIRES: Prepare succeeded, and interrupts are held.
  int Commit();

 private:
  int WriteInPlace(std::string_view contents);
  int OpenTemporary(Temporaries temporaries);
  int LinkUnnamed();

  std::string target_;     // the file to write, links followed
  std::string temporary_;  // the named temporary file, while there is one
  int fd_ = -1;            // the temporary file, while open
  bool inPlace_ = false;   // written straight into target_
};

PreparedOutput::~PreparedOutput() {
  if (fd_ >= 0) ::close(fd_);
  if (temporary_.empty()) return;
  const HeldInterrupts held;
  ::unlink(temporary_.c_str());
  std::erase(*g_temporaries, temporary_.c_str());
}

int PreparedOutput::Prepare(const Output& output, Temporaries temporaries) {
  if (const int error = FollowLinks(std::string(output.path), &target_); error != 0) return error;
  struct stat status;
  const bool exists = ::stat(target_.c_str(), &status) == 0;
  if (!exists && LastError() != ENOENT) return LastError();
  if (exists && S_ISDIR(status.st_mode)) return EISDIR;
  if (exists && !S_ISREG(status.st_mode)) return WriteInPlace(output.contents);

  if (const int error = OpenTemporary(temporaries); error != 0) return error;
  int error = WriteAll(fd_, output.contents);
  // The file replaced keeps its permissions; the temporary file's are
  // another's (O_TMPFILE) or its owner's alone (mkstemp).
  const mode_t mode = exists ? status.st_mode & 0777 : NewFileMode();
  if (error == 0 && ::fchmod(fd_, mode) != 0) error = LastError();
  // A named file is closed now, so that a write error that close reports
  // (as on NFS) comes before the rename. An unnamed one is linked in
  // through its descriptor.
  if (error == 0 && !temporary_.empty() && ::close(std::exchange(fd_, -1)) != 0) {
    error = LastError();
  }
  return error;
}

int PreparedOutput::WriteInPlace(std::string_view contents) {
  inPlace_ = true;
  const int fd = OpenRetrying(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LastError();
  int error = WriteAll(fd, contents);
  if (::close(fd) != 0 && error == 0) error = LastError();
  return error;
}

int PreparedOutput::OpenTemporary(Temporaries temporaries) {
#ifdef O_TMPFILE
  // The descriptor is linked in through /proc.
  if (temporaries == Temporaries::kUnnamedWherePossible && ::access("/proc/self/fd", X_OK) == 0) {
    fd_ = OpenRetrying(DirectoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return 0;
    // EOPNOTSUPP: the file system makes no unnamed files; EISDIR: the
    // system makes none.
    const int error = LastError();
    if (error != EOPNOTSUPP && error != EISDIR) return error;
  }
#else
  static_cast<void>(temporaries);
#endif
  const HeldInterrupts held;
  CatchInterrupts();
  std::string name = target_ + ".XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return LastError();
  temporary_ = std::move(name);
  g_temporaries->push_back(temporary_.c_str());
  return 0;
}

int PreparedOutput::Commit() {
  if (inPlace_) return 0;
  if (temporary_.empty()) {
    if (const int error = LinkUnnamed(); error != 0) return error;
  } else {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return LastError();
    std::erase(*g_temporaries, temporary_.c_str());
    temporary_.clear();
  }
  // The rename changed the directory's modification time after the file's
  // was last set: a build tool that has the directory as a prerequisite
  // would find the file out of date.
  if (::utimensat(AT_FDCWD, target_.c_str(), nullptr, 0) != 0) return LastError();
  return 0;
}

int PreparedOutput::LinkUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const auto link = [&self](const std::string& name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : LastError();
  };
  int error = link(target_);
  if (error != EEXIST) return error;
  // linkat replaces nothing: the file takes a name of its own beside the
  // target, for as long as it takes to rename it over the target.
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const std::string name =
        target_ + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    error = link(name);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    if (::rename(name.c_str(), target_.c_str()) == 0) return 0;
    error = LastError();
    ::unlink(name.c_str());
    return error;
  }
  return error;
}

}  // namespace

int WritePosixOutputs(std::span<const Output> outputs, Temporaries temporaries,
                      std::size_t* failed) {
  return WriteOutputsInTurn<PreparedOutput, HeldInterrupts>(
      outputs, failed, [temporaries](PreparedOutput& prepared, const Output& output) {
        return prepared.Prepare(output, temporaries);
      });
}

bool IdentifyPosixFile(std::string_view path, FileId* id) {
  const std::string given(path);
  struct stat status;
  if (::stat(given.c_str(), &status) == 0) {
    *id = {status.st_dev, status.st_ino, ""};
    return true;
  }
  std::string target;
  if (FollowLinks(given, &target) != 0) return false;
  std::string name = target.substr(target.rfind('/') + 1);
  if (name.empty() || ::stat(DirectoryOf(target).c_str(), &status) != 0) return false;
  *id = {status.st_dev, status.st_ino, std::move(name)};
  return true;
}

}  // namespace m2order
