// SPDX-License-Identifier: Apache-2.0
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order {
namespace {

// Compares the writer's output with exact expected documents, then has Python parse a large one.
// Written covers a single string outside any container, while the other tests build containers and
// use Field. The expected outputs spell out line ends, indents and replaced bytes, so a change of
// layout shows up here as well as a change of content.
std::string Written(std::string_view text) {
  JsonWriter json("\n");
  json.String(text);
  return json.text();
}

TEST(JsonWriterTest, LaysOutContainersInLinesOrInline) {
  // A line end of two characters shows that the writer uses the one it was given, also after the
  // last bracket.
  JsonWriter json("\r\n");
  json.BeginObject();
  json.Field("version", 1);
  json.Key("empty");
  // An array in line layout that stays empty must close on the same line, without a break between
  // its brackets.
  json.BeginArray();
  json.End();
  json.Key("list");
  json.BeginArray();
  json.BeginObject(JsonLayout::kInline);
  json.Field("name", "A");
  json.Key("at");
  json.BeginArray();  // inside an inline container: inline too
  json.Number(3);
  json.Bool(false);
  json.Null();
  json.End();
  json.End();
  // The second item of the list: its comma and line break come from the outer array, although the
  // object itself is inline.
  json.BeginObject(JsonLayout::kInline);
  json.End();
  json.End();
  json.Key("flag");
  json.Bool(true);
  json.End();
  EXPECT_EQ(json.text(),
            "{\r\n"
            "  \"version\": 1,\r\n"
            "  \"empty\": [],\r\n"
            "  \"list\": [\r\n"
            "    {\"name\": \"A\", \"at\": [3, false, null]},\r\n"
            "    {}\r\n"
            "  ],\r\n"
            "  \"flag\": true\r\n"
            "}\r\n");
}

TEST(JsonWriterTest, EscapesAndReplacesWhatJsonCannotHold) {
  struct Case {
    std::string text, written;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain Name_1", "\"plain Name_1\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\u0008\\u000c\""},
      {std::string("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\x7F\""},
      {"K\xC3\xA4se \xE2\x82\xAC \xF0\x9D\x84\x9E",
       "\"K\xC3\xA4se \xE2\x82\xAC \xF0\x9D\x84\x9E\""},
      // Bytes outside UTF-8 sequences each become U+FFFD.
      {"K\xE4se", "\"K\xEF\xBF\xBDse\""},
      {"\x80", "\"\xEF\xBF\xBD\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"\xF4\x90\x80\x80x", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx\""},
      {"\xFF\xC3\xA4", "\"\xEF\xBF\xBD\xC3\xA4\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Quoted(c.text));
    EXPECT_EQ(Written(c.text), c.written + "\n");
    // The expected answer is read off the output: a replacement character there means the input
    // was not UTF-8. This holds only while no case has a genuine U+FFFD in its text.
    EXPECT_EQ(JsonWriter::IsUtf8(c.text), c.written.find("\xEF\xBF\xBD") == std::string::npos);
  }
}

TEST(JsonWriterTest, FieldAddsTheBytesInHexWhenTheyAreNotUtf8) {
  JsonWriter json("\n");
  json.BeginObject(JsonLayout::kInline);
  json.Field("name", "K\xC3\xA4se");
  // The path's bytes are 4B E4 73 65 2F 80. E4 and 80 are each replaced in the string, and the hex
  // member keeps all six.
  json.Field("path", "K\xE4se/\x80");
  json.End();
  EXPECT_EQ(json.text(),
            "{\"name\": \"K\xC3\xA4se\", \"path\": \"K\xEF\xBF\xBDse/\xEF\xBF\xBD\", "
            "\"pathHex\": \"4be473652f80\"}\n");
}

// Every text of one or two bytes, and some longer ones, written as fields:
// a real JSON parser reads the document, and each text comes back exactly by
// the rule of Field.
TEST(JsonWriterTest, PythonReadsEveryTextBackExactly) {
  // The genuine U+FFFD, EF BF BD, matters here: it is written just like a replaced byte, and only
  // the missing hex member tells the two apart. With the loops below this makes 6 + 256 + 65536 =
  // 65798 texts.
  std::vector<std::string> texts = {"\xE2\x82\xAC",     "\xF0\x9D\x84\x9E", "\xED\xA0\x80",
                                    "\xF4\x90\x80\x80", "\xEF\xBF\xBD",     "\xE2\x80\xA8"};
  for (int first = 0; first < 256; ++first) {
    // The constructor taking a count keeps a zero byte as a text of length one.
    texts.emplace_back(1, static_cast<char>(first));
    for (int second = 0; second < 256; ++second) {
      texts.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  JsonWriter json("\n");
  json.BeginArray();
  std::string expected;
  for (const std::string& text : texts) {
    json.BeginObject(JsonLayout::kInline);
    json.Field("text", text);
    json.End();
    // One line of hex a text, in the order written, to match what the script prints for each item.
    expected += test::Hex(text) + "\n";
  }
  json.End();
  const std::string document = json.text();

  // Read strictly: UTF-8, each key once, no NaN, and no lone surrogate,
  // which encode() refuses.
  const test::PythonRun recovered = test::RunPython(
      "import json, sys\n"
      "def once(pairs):\n"
      "    assert len(pairs) == len(dict(pairs))\n"
      "    return dict(pairs)\n"
      "def refuse(name):\n"
      "    raise ValueError(name)\n"
      "for item in json.loads(sys.stdin.buffer.read().decode('utf-8'), object_pairs_hook=once,\n"
      "                       parse_constant=refuse):\n"
      "    raw = bytes.fromhex(item['textHex']) if 'textHex' in item else "
      "item['text'].encode('utf-8')\n"
      "    print(raw.hex())\n",
      document);
  // A machine without Python skips the comparison instead of failing it.
  if (!recovered.ran) GTEST_SKIP() << "no python3 to read the JSON with";
  EXPECT_EQ(recovered.status, 0) << recovered.err;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both very long strings.
  EXPECT_TRUE(recovered.out == expected) << "the texts read back differ";
}

}  // namespace
}  // namespace m2order
