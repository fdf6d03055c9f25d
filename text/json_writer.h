// SPDX-License-Identifier: Apache-2.0
// Writing a JSON document.
//
// Every document written is valid JSON (RFC 8259) in UTF-8 for any input,
// also for texts that are not UTF-8: names and paths of old trees are often
// in an 8-bit code page. Such texts are written by one rule, so that they
// can be recovered exactly (see Field).
#ifndef M2ORDER_TEXT_JSON_WRITER_H_
#define M2ORDER_TEXT_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace m2order {

// Whether a container is laid out one member a line or all on one line.
enum class JsonLayout : std::uint8_t { kLines, kInline };

// Writes one JSON value, usually an object, into text(). Members of an
// object are written as Key and then the value; a container is closed with
// End. A container laid out in lines puts each member on a line of its own,
// indented by two blanks a level and ended by `lineEnd`; an inline one, and
// whatever it holds, stays on its line. Misuse (a value without its key in
// an object, End with nothing open) is the caller's fault and not checked.
class JsonWriter {
 public:
  explicit JsonWriter(std::string_view lineEnd) : lineEnd_(lineEnd) {}

  void BeginObject(JsonLayout layout = JsonLayout::kLines);
  void BeginArray(JsonLayout layout = JsonLayout::kLines);
  void End();

  // `key` is written as it is: the caller's keys are ASCII letters.
  void Key(std::string_view key);
  // A string holding `text`: its UTF-8 as it is, with every byte that is
  // not part of a UTF-8 sequence (a surrogate's included) as U+FFFD.
  void String(std::string_view text);
  void Number(std::uint64_t value);
  void Bool(bool value);
  void Null();

  // The member `key`: `text`, as String writes it. When `text` is not
  // UTF-8, a second member key + "Hex" follows with its bytes in hex, two
  // lower-case digits a byte, from which the text is recovered exactly.
  void Field(std::string_view key, std::string_view text);
  void Field(std::string_view key, std::uint64_t value);

  // The document, once every container is closed; ended by `lineEnd`.
  std::string text() const;

  // True when `text` is UTF-8 as Unicode defines it: no surrogates.
  static bool IsUtf8(std::string_view text);

 private:
  struct Open {
    char closer;
    bool inLines;
    bool empty;
  };

  // Puts what goes before a value: the separator from the member before
  // and, in a container laid out in lines, the line break and indent.
  void BeforeValue();
  void Begin(char opener, char closer, JsonLayout layout);
  void NewLine();

  std::string lineEnd_;
  std::string text_;
  std::vector<Open> open_;
  bool afterKey_ = false;  // a key was written; its value comes next
};

}  // namespace m2order

#endif  // M2ORDER_TEXT_JSON_WRITER_H_
