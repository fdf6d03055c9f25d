// SPDX-License-Identifier: Apache-2.0
#include "text/json_writer.h"

#include <cstddef>

#include "text/utf8.h"

namespace m2order {
namespace {

// Builds the document by appending to text_, while the stack open_ holds one entry for each
// container not yet closed. Keys, values and opening brackets first go through BeforeValue, which
// writes the separator their container needs; after a key, afterKey_ makes it write nothing.
// Strings and IsUtf8 share CharacterAt, so a replacement character is put in exactly where IsUtf8
// would object.
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the Unicode character at text[pos], or 0 when none starts
// there.
std::size_t CharacterAt(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  char32_t codePoint;
  // DecodeUtf8 accepts surrogates, so they are turned away here.
  if (!DecodeUtf8(text, &end, &codePoint) || IsSurrogate(codePoint)) return 0;
  return end - pos;
}

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back('"');
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      const std::size_t length = CharacterAt(text, pos);
      if (length == 0) {
        out->append(kReplacement);
        // Only one byte is skipped, and the next is tried afresh: ED A0 80, a surrogate, gives
        // three replacements.
        ++pos;
      } else {
        out->append(text.substr(pos, length));
        pos += length;
      }
      continue;
    }
    ++pos;
    switch (byte) {
      case '"':
        out->append("\\\"");
        break;
      case '\\':
        out->append("\\\\");
        break;
      case '\n':
        out->append("\\n");
        break;
      case '\r':
        out->append("\\r");
        break;
      case '\t':
        out->append("\\t");
        break;
      default:
        if (byte < 0x20) {
          out->append("\\u00");
          out->push_back(kHexDigits[byte >> 4]);
          out->push_back(kHexDigits[byte & 0xF]);
        } else {
          out->push_back(static_cast<char>(byte));
        }
    }
  }
  out->push_back('"');
}

}  // namespace

bool JsonWriter::IsUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharacterAt(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void JsonWriter::NewLine() {
  text_.append(lineEnd_);
  text_.append(2 * open_.size(), ' ');
}

void JsonWriter::BeforeValue() {
  // The key already wrote the comma and the indent, so its value follows on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (open_.empty()) return;
  Open& container = open_.back();
  if (!container.empty) text_.push_back(',');
  if (container.inLines) {
    NewLine();
  } else if (!container.empty) {
    text_.push_back(' ');
  }
  container.empty = false;
}

void JsonWriter::Begin(char opener, char closer, JsonLayout layout) {
  BeforeValue();
  text_.push_back(opener);
  // Lines are used only if the enclosing containers use them too; within an inline one the
  // requested layout is ignored.
  const bool inLines = layout == JsonLayout::kLines && (open_.empty() || open_.back().inLines);
  open_.push_back({closer, inLines, true});
}

void JsonWriter::BeginObject(JsonLayout layout) { Begin('{', '}', layout); }

void JsonWriter::BeginArray(JsonLayout layout) { Begin('[', ']', layout); }

void JsonWriter::End() {
  const Open closed = open_.back();
  open_.pop_back();
  // The container is popped first, so the closing bracket gets its parent's indent. An empty one
  // closes at once, as [] or {}.
  if (closed.inLines && !closed.empty) NewLine();
  text_.push_back(closed.closer);
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  text_.push_back('"');
  text_.append(key);
  text_.append("\": ");
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendQuoted(text, &text_);
}

void JsonWriter::Number(std::uint64_t value) {
  BeforeValue();
  text_.append(std::to_string(value));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  text_.append(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  text_.append("null");
}

void JsonWriter::Field(std::string_view key, std::string_view text) {
  Key(key);
  String(text);
  // The hex member appears only when String had to replace bytes, so its absence tells a reader
  // that the text itself is exact.
  if (IsUtf8(text)) return;
  std::string hex;
  hex.reserve(2 * text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 0xF]);
  }
  Key(std::string(key) + "Hex");
  String(hex);
}

void JsonWriter::Field(std::string_view key, std::uint64_t value) {
  Key(key);
  Number(value);
}

// The last line end goes on a copy, so calling this leaves the writer unchanged.
std::string JsonWriter::text() const { return text_ + lineEnd_; }

}  // namespace m2order
