// SPDX-License-Identifier: Apache-2.0
#include "os/line_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_source.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::MemorySource;

// Every line of `input` as [bytes], "!long" for a line that reaches the
// limit and "!error" for a failure, read in chunks of `chunk` bytes.
std::string ReadAll(const std::string& input, std::size_t limit, std::size_t chunk,
                    std::size_t failAt = std::string::npos) {
  MemorySource source(input, chunk, failAt);
  LineReader reader(source, limit);
  std::string rendered;
  for (;;) {
    std::string_view line;
    switch (reader.ReadLine(&line)) {
      case LineStatus::kLine:
        rendered += "[" + std::string(line) + "]";
        break;
      case LineStatus::kTooLong:
        rendered += "!long";
        break;
      case LineStatus::kEnd:
        return rendered;
      case LineStatus::kError:
        return rendered + "!error";
    }
  }
}

TEST(LineReaderTest, LineEnds) {
  struct Case {
    std::string input, lines;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "[a]"},
      {"a\n", "[a]"},
      {"a\r\nb\r\n", "[a][b]"},
      {"a\nb", "[a][b]"},
      {"\n\n", "[][]"},
      {"\r\n", "[]"},
      {"a\rb\n", "[a\rb]"},
      {"a\r\r\n", "[a\r]"},
      {"a\r", "[a\r]"},
      {std::string("a\0b\n\x1a\n", 6), std::string("[a\0b][\x1a]", 8)},
      // The same after a first line, which leaves the rest in the buffer.
      {"-\na\r\nb\r\n", "[-][a][b]"},
      {"-\na\r\r\n", "[-][a\r]"},
      {"-\n\r\n", "[-][]"},
      {std::string("-\na\0b\n", 6), std::string("[-][a\0b]", 8)},
  };
  for (const std::size_t chunk : {1, 2, 7, 1 << 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ": " + c.input);
      EXPECT_EQ(ReadAll(c.input, 16, chunk), c.lines);
    }
  }
}

TEST(LineReaderTest, LineLengthAroundLimit) {
  struct Case {
    std::string input, lines;
  };
  // Limit 4: at most 3 characters; a CR LF does not count.
  const Case cases[] = {
      {"abc\nx", "[abc][x]"},
      {"abc\r\nx", "[abc][x]"},
      // A line too long ends the text.
      {"abcd\nx", "!long"},
      {"abcd\r\nx", "!long"},
      {"abcde", "!long"},
      {"abc\r", "!long"},
      {"-\nabc\r\nx", "[-][abc][x]"},
      {"-\nabcd\nx", "[-]!long"},
      {"-\nabcd\r\n", "[-]!long"},
  };
  for (const std::size_t chunk : {1, 3, 1 << 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ": " + c.input);
      EXPECT_EQ(ReadAll(c.input, 4, chunk), c.lines);
    }
  }
}

TEST(LineReaderTest, ReadsNoFurtherThanTheLimitShowsALineTooLong) {
  for (const char byte : {'a', '\0', '\r'}) {
    SCOPED_TRACE(test::Quoted(std::string(1, byte)));
    test::EndlessSource source(byte);
    LineReader reader(source, 4096);
    std::string_view line;
    EXPECT_EQ(reader.ReadLine(&line), LineStatus::kTooLong);
    EXPECT_EQ(reader.ReadLine(&line), LineStatus::kEnd);
    EXPECT_LE(source.delivered, 2 * 16384u);
  }
  // A read error beyond the limit is never met.
  EXPECT_EQ(ReadAll(std::string(100, 'a') + "\n", 4, 1, 10), "!long");
  EXPECT_EQ(ReadAll("ab\n" + std::string(100, 'a'), 4, 3, 12), "[ab]!long");
}

TEST(LineReaderTest, ReadErrorIsReported) {
  EXPECT_EQ(ReadAll("abc\ndef\n", 16, 2, 6), "[abc]!error");
  EXPECT_EQ(ReadAll("abc\ndef\n", 16, 2, 0), "!error");
}

TEST(LineReaderTest, CountsLines) {
  MemorySource source("a\nbbbbbbbb\nc\n", 7);
  LineReader reader(source, 4);
  std::string_view line;
  EXPECT_EQ(reader.ReadLine(&line), LineStatus::kLine);
  EXPECT_EQ(reader.ReadLine(&line), LineStatus::kTooLong);
  EXPECT_EQ(reader.lineNumber(), 2u);
}

}  // namespace
}  // namespace m2order
