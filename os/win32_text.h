// SPDX-License-Identifier: Apache-2.0
// Text at the Win32 API. The tool keeps arguments, names and paths as UTF-8;
// Windows takes and gives them as UTF-16.
//
// Both conversions are exact, also for the unpaired surrogates a Windows
// name may hold: such a surrogate stands in UTF-8 as the three bytes its
// code point would take (as WTF-8 has it), so that every name read from
// Windows is found again under the same name.
#ifndef M2ORDER_OS_WIN32_TEXT_H_
#define M2ORDER_OS_WIN32_TEXT_H_

#include <string>
#include <string_view>

namespace m2order {

// Appends `text` to *wide in UTF-16. Returns false, *wide then unspecified,
// when `text` is not UTF-8: a cut sequence, a stray continuation byte, an
// overlong form or a code point past U+10FFFF.
bool Utf8ToWide(std::string_view text, std::wstring* wide);

std::string WideToUtf8(std::wstring_view wide);

// `path` in UTF-16, its separators ("/" and "\") kept. Each component that
// is not UTF-8 is read in the OEM code page (437, 850, ...): the code page
// of the OS/2 and DOS systems the users' trees and their VESK.RED files
// were written on.
std::wstring PathToWide(std::string_view path);

// `path` in UTF-8 as PathToWide reads it: `path` itself when it is UTF-8,
// else its text put in *storage.
std::string_view PathToUtf8(std::string_view path, std::string* storage);

}  // namespace m2order

#endif  // M2ORDER_OS_WIN32_TEXT_H_
