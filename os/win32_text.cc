// SPDX-License-Identifier: Apache-2.0
#include "os/win32_text.h"

#include <windows.h>

#include <cstddef>

namespace m2order {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the sequence at text[*pos] and moves *pos past it. Returns false
// when no UTF-8 sequence starts there. Encoded surrogates are taken, so that
// unpaired ones come back (see the header).
bool DecodeOne(std::string_view text, std::size_t* pos, char32_t* codePoint) {
  const auto lead = static_cast<unsigned char>(text[*pos]);
  std::size_t length;
  char32_t value;
  char32_t least;  // the smallest code point of this length: below it is overlong
  if (lead < 0x80) {
    *codePoint = lead;
    ++*pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return false;
  }
  if (text.size() - *pos < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[*pos + i]);
    if (!IsContinuation(byte)) return false;
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < least || value > kLastCodePoint) return false;
  *codePoint = value;
  *pos += length;
  return true;
}

bool IsUtf8(std::string_view text) {
  std::size_t pos = 0;
  char32_t ignored;
  while (pos < text.size()) {
    if (!DecodeOne(text, &pos, &ignored)) return false;
  }
  return true;
}

// Appends `text`, read in the OEM code page, to *wide. Single-byte code
// pages give every byte a character; a multi-byte one gives its default
// character for a cut sequence.
void AppendOem(std::string_view text, std::wstring* wide) {
  if (text.empty()) return;
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(CP_OEMCP, 0, text.data(), size, nullptr, 0);
  const std::size_t at = wide->size();
  wide->resize(at + static_cast<std::size_t>(count));
  ::MultiByteToWideChar(CP_OEMCP, 0, text.data(), size, wide->data() + at, count);
}

}  // namespace

bool Utf8ToWide(std::string_view text, std::wstring* wide) {
  wide->reserve(wide->size() + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t value;
    if (!DecodeOne(text, &pos, &value)) return false;
    if (value < 0x10000) {
      wide->push_back(static_cast<wchar_t>(value));
    } else {
      value -= 0x10000;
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
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view component = path.substr(begin, end - begin);
    const std::size_t at = wide.size();
    if (!Utf8ToWide(component, &wide)) {
      wide.resize(at);
      AppendOem(component, &wide);
    }
    if (end < path.size()) wide.push_back(static_cast<wchar_t>(path[end]));
    begin = end + 1;
  }
  return wide;
}

std::string_view PathToUtf8(std::string_view path, std::string* storage) {
  if (IsUtf8(path)) return path;
  *storage = WideToUtf8(PathToWide(path));
  return *storage;
}

}  // namespace m2order
