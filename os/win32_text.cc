// SPDX-License-Identifier: Apache-2.0
#include "os/win32_text.h"

#include <windows.h>

#include <cstddef>

#include "os/separators.h"
#include "text/utf8.h"

namespace m2order {
namespace {

// Converts text between UTF-8 and UTF-16, and reads path components that are not UTF-8 in the OEM
// code page. A path is first tried whole as UTF-8; only when that fails is it taken apart at its
// separators, so one OEM component does not change how its neighbours are read. PathToUtf8 goes
// through UTF-16 and back, but only for paths this check refuses.
bool IsUtf8(std::string_view text) {
  std::size_t pos = 0;
  char32_t ignored;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, &pos, &ignored)) return false;
  }
  return true;
}

// Appends `text`, read in the OEM code page, to *wide. Single-byte code
// pages give every byte a character; a multi-byte one gives its default
// character for a cut sequence.
void AppendOem(std::string_view text, std::wstring* wide) {
  // MultiByteToWideChar treats a length of 0 as an error.
  if (text.empty()) return;
  const int size = static_cast<int>(text.size());
  // Without a buffer the call only counts the UTF-16 units needed; the second call fills them in
  // behind what *wide already holds.
  const int count = ::MultiByteToWideChar(CP_OEMCP, 0, text.data(), size, nullptr, 0);
  const std::size_t at = wide->size();
  wide->resize(at + static_cast<std::size_t>(count));
  ::MultiByteToWideChar(CP_OEMCP, 0, text.data(), size, wide->data() + at, count);
}

}  // namespace

bool Utf8ToWide(std::string_view text, std::wstring* wide) {
  // Enough for the whole text: no UTF-8 sequence turns into more UTF-16 units than it has bytes.
  wide->reserve(wide->size() + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t value;
    if (!DecodeUtf8(text, &pos, &value)) return false;
    if (value < 0x10000) {
      wide->push_back(static_cast<wchar_t>(value));
    } else {
      value -= 0x10000;
      // U+1D11E less 0x10000 is 0xD11E: its upper ten bits, 0x34, give 0xD834, and its lower ten,
      // 0x11E, give 0xDD1E.
      wide->push_back(static_cast<wchar_t>(0xD800 + (value >> 10)));
      wide->push_back(static_cast<wchar_t>(0xDC00 + (value & 0x3FF)));
    }
  }
  return true;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t value = static_cast<char16_t>(wide[i]);
    const bool high = value >= 0xD800 && value < 0xDC00;
    // A high surrogate without a low one behind it keeps its value and, like a lone low one, takes
    // the three-byte branch below.
    if (high && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (value < 0x80) {
      text.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (value >> 6)));
      text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (value >> 12)));
      text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (value >> 18)));
      text.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
  }
  return text;
}

std::wstring PathToWide(std::string_view path) {
  std::wstring wide;
  if (Utf8ToWide(path, &wide)) return wide;
  // Separators are ASCII, so the components are UTF-8 or not on their own.
  wide.clear();
  std::size_t begin = 0;
  // "<=" lets a path that ends in a separator have a last, empty component; begin then becomes
  // size + 1 and ends the loop.
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view component = path.substr(begin, end - begin);
    const std::size_t at = wide.size();
    if (!Utf8ToWide(component, &wide)) {
      // Utf8ToWide may have appended part of the component before it failed.
      wide.resize(at);
      AppendOem(component, &wide);
    }
    if (end < path.size()) wide.push_back(static_cast<wchar_t>(path[end]));
    begin = end + 1;
  }
  return wide;
}

// The result points into `path` or *storage, so it is valid only as long as that one lives
// unchanged.
std::string_view PathToUtf8(std::string_view path, std::string* storage) {
  if (IsUtf8(path)) return path;
  *storage = WideToUtf8(PathToWide(path));
  return *storage;
}

}  // namespace m2order
