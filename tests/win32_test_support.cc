// SPDX-License-Identifier: Apache-2.0
// The Windows side of tests/test_support.h, temporary directories and runs of
// m2order.exe, and tests/win32_test_support.h.
#include "tests/win32_test_support.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "os/win32_text.h"
#include "tests/test_support.h"

namespace m2order::test {
namespace {

// Runs the tool as a child process and captures both its output streams, makes a new temporary
// directory, and converts text to the OEM code page. Paths and arguments are held as UTF-8 and
// pass through Wide just before a Windows call, while Failure turns the thread's last error into
// an exception. RunTool depends on order: it creates the pipes, starts the child, closes its own
// writing ends, drains both pipes at once, and only then waits for the exit code. Handle closes
// what is still open when an exception cuts that sequence short.
std::wstring Wide(const std::string& text) {
  std::wstring wide;
  if (!Utf8ToWide(text, &wide)) throw std::runtime_error("not UTF-8: " + text);
  return wide;
}

// Call this right after the failing Windows call: another call in between may overwrite the
// thread's last error.
std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + " failed with Windows error " +
                            std::to_string(::GetLastError()));
}

// `argument` as CommandLineToArgvW reads it back: in quotes when it is empty
// or holds a blank or a quote, with a quote and the backslashes before a
// quote escaped by backslashes.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // The run of backslashes is written only once the character after it is known. Before a quote
    // it is doubled and one more escapes the quote, so one backslash and a quote become three
    // backslashes and a quote; before other characters it stays as it is.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// A handle closed when the object goes away.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  // For calls that store a new handle here. The old value is overwritten without being closed, so
  // Close must come first when one is held.
  HANDLE* out() { return &handle_; }
  void Close() {
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, while null stands for no handle;
    // neither may be closed. Resetting to null lets the destructor run after an explicit Close.
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Everything that comes through `pipe` until its other end is closed.
std::string ReadAll(HANDLE pipe) {
  std::string all;
  char buffer[65536];
  DWORD read = 0;
  // Once the last writing end is closed and the pipe is empty, ReadFile fails, which ends the
  // loop. Another read error ends it the same way, with what was read so far.
  while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    all.append(buffer, read);
  }
  return all;
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  // The path is taken as UTF-8 and copied byte for byte, because Wide expects UTF-8 when it
  // converts it back.
  const std::u8string base8 = (std::filesystem::temp_directory_path() / "m2order-test-").u8string();
  const std::string base(base8.begin(), base8.end());
  for (unsigned attempt = 0;; ++attempt) {
    const std::string path = base + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount64()) + "-" + std::to_string(attempt);
    if (::CreateDirectoryW(Wide(path).c_str(), nullptr)) {
      path_ = path;
      return;
    }
    // Only a name already taken is worth another attempt; an error such as a missing parent would
    // repeat forever.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw Failure("CreateDirectoryW " + path);
  }
}

std::string InOemCodePage(const std::wstring& text) {
  BOOL defaulted = FALSE;
  std::string oem(4 * text.size(), '\0');
  const int length =
      ::WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), oem.data(),
                            static_cast<int>(oem.size()), nullptr, &defaulted);
  // The length is 0 for empty text as well as for a failed conversion, so both give an empty
  // result.
  if (length == 0 || defaulted) return "";
  oem.resize(static_cast<std::size_t>(length));
  return oem;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd,
                const ToolOptions& options) {
  if (options.addressSpaceLimit != 0) {
    throw std::runtime_error("RunTool cannot limit the address space on Windows");
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle outRead, outWrite, errRead, errWrite;
  if (!::CreatePipe(outRead.out(), outWrite.out(), &inherited, 0) ||
      !::CreatePipe(errRead.out(), errWrite.out(), &inherited, 0)) {
    throw Failure("CreatePipe");
  }
  ::SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0);
  if (!options.stdoutFile.empty()) {
    // With this pipe's writing end closed before the child starts, reading it ends at once and
    // run.out stays empty. The file must already exist, and it is opened without being truncated.
    outWrite.Close();
    *outWrite.out() =
        ::CreateFileW(Wide(options.stdoutFile).c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    if (outWrite.get() == INVALID_HANDLE_VALUE) throw Failure("CreateFileW " + options.stdoutFile);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  const std::wstring binary = Wide(M2ORDER_BINARY);
  std::wstring commandLine = L"\"" + binary + L"\"";
  // CreateProcessW may write to its command line, so it is built in a string of its own and passed
  // through data().
  for (const std::string& argument : args) commandLine += L" " + Quoted(Wide(argument));
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(binary.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        Wide(cwd).c_str(), &startup, &process)) {
    throw Failure("CreateProcessW " + std::string(M2ORDER_BINARY));
  }
  const Handle processHandle(process.hProcess);
  const Handle threadHandle(process.hThread);
  // The pipes report their end only once no process holds their writing end.
  outWrite.Close();
  errWrite.Close();

  ToolRun run;
  // Both pipes are read at the same time. Read one after the other, a child that fills the second
  // pipe would block while this side still waits for the end of the first.
  std::thread errors([&] { run.err = ReadAll(errRead.get()); });
  run.out = ReadAll(outRead.get());
  errors.join();
  DWORD status = 0;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &status);
  // Exit codes above INT_MAX turn negative: 0xC0000005, an access violation, becomes -1073741819.
  run.status = static_cast<int>(status);
  return run;
}

}  // namespace m2order::test
