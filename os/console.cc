#include "os/console.h"

#include <unistd.h>

#include <cerrno>

#include "os/error.h"

namespace m2order {
namespace {

// Writes all of `bytes` to `fd`. Returns 0, or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      const int error = LastError();
      if (error == EINTR) continue;
      return error;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

void FdSink::WriteLine(std::string_view text) {
  buffer_.append(text);
  buffer_.append("\r\n");
  if (buffer_.size() >= kBufferSize) Flush();
}

bool FdSink::Flush() {
  if (error_ == 0) error_ = WriteAll(fd_, buffer_);
  buffer_.clear();
  return error_ == 0;
}

void StderrSink::Report(std::string_view message) {
  std::string line = "m2order: ";
  line.append(message);
  line.push_back('\n');
  WriteAll(STDERR_FILENO, line);
}

}  // namespace m2order
