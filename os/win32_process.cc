// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <io.h>
// shellapi.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <memory>
#include <new>

#include "os/process.h"
#include "os/win32_text.h"

namespace m2order {

std::vector<std::string> StartProcess(int, char**) {
  // A stream that is not open cannot change its mode; writing to it fails
  // later, and that is told.
  ::_setmode(_fileno(stdout), _O_BINARY);
  ::_setmode(_fileno(stderr), _O_BINARY);

  int count = 0;
  // CommandLineToArgvW fails only for want of memory.
  const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> arguments(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
  if (arguments == nullptr) throw std::bad_alloc();
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(WideToUtf8(arguments.get()[i]));
  return result;
}

}  // namespace m2order
