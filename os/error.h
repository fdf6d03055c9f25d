// SPDX-License-Identifier: Apache-2.0
// The system's error reasons.
//
// An errno value, wherever the tool passes one on, is what errno held, or on
// Windows a Win32 error code made negative (see Win32Error); 0 is no error.
#ifndef M2ORDER_OS_ERROR_H_
#define M2ORDER_OS_ERROR_H_

#include <climits>
#include <string>

namespace m2order {

// errno as the last failed system call left it. The one place the tool reads errno.
int LastError();

#ifdef _WIN32
// The errno value that stands for the Win32 error code `code`.
constexpr int Win32Error(unsigned long code) { return -static_cast<int>(code); }

// GetLastError() as the last failed Win32 call left it, as an errno value.
// The one place the tool reads GetLastError.
int LastWin32Error();
#endif

// The reason given when a file opened as a regular file turns out, once it
// is read, to be something else: one swapped since its directory was listed.
// No errno value or Win32 error code is this.
inline constexpr int kNoLongerAFile = INT_MAX;

// The system's reason for the errno value `error`, as a short sentence.
std::string ErrorText(int error);

}  // namespace m2order

#endif  // M2ORDER_OS_ERROR_H_
