// SPDX-License-Identifier: Apache-2.0
#include "os/error.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <memory>

#include "os/win32_text.h"
#endif

namespace m2order {

int LastError() { return errno; }

#ifdef _WIN32
int LastWin32Error() { return Win32Error(::GetLastError()); }

namespace {

// The system's text for a Win32 error code, in the user's language, without
// the line end and full stop it comes with, as strerror gives none.
std::string Win32ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owner(buffer, &::LocalFree);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.remove_suffix(1);
  }
  if (text.empty()) return "Windows error " + std::to_string(code);
  return WideToUtf8(text);
}

}  // namespace
#endif

std::string ErrorText(int error) {
  if (error == kNoLongerAFile) return "no longer a readable file";
#ifdef _WIN32
  if (error < 0) return Win32ErrorText(static_cast<DWORD>(-error));
#endif
  return std::strerror(error);
}

}  // namespace m2order
