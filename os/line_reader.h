// SPDX-License-Identifier: Apache-2.0
// Reads a text file a line at a time: the redirection file. (Sources are
// read by the scanner, a block at a time.)
//
// Lines, their ends and their lengths are as text/text.h has them; a CR
// elsewhere, NUL and 0x1A are ordinary bytes. The last line needs no LF.
#ifndef M2ORDER_OS_LINE_READER_H_
#define M2ORDER_OS_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/byte_source.h"

namespace m2order {

enum class LineStatus {
  kLine,     // a line was read
  kTooLong,  // the line reached the limit: the text ends there, and the rest is not read
  kEnd,      // no line is left
  kError,    // the source failed; see LineReader::error()
};

class LineReader {
 public:
  // The most one read of the source asks for.
  static constexpr std::size_t kBufferSize = 16384;

  // Reads `source`, which must outlive the reader. A line of `limit`
  // characters or more, its line end not counted, is too long.
  LineReader(ByteSource& source, std::size_t limit) : source_(source), limit_(limit) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line. On kLine, *line views its bytes (which may include
  // NUL bytes) until the next call; on anything else *line is unspecified.
  // A line too long is read no further than the limit shows it to be, and
  // every call after kTooLong returns kEnd.
  LineStatus ReadLine(std::string_view* line);

  // Number of lines consumed so far, too long ones included.
  std::uint32_t lineNumber() const { return lineNumber_; }
  // Number of bytes read from the source so far.
  std::uint64_t bytesRead() const { return bytesRead_; }
  // errno value of the failure after kError.
  int error() const { return error_; }

 private:
  // Makes sure buffered bytes are available; false at the end or on error.
  bool Fill();
  // Ends the text at a line too long.
  LineStatus TooLong();

  ByteSource& source_;
  const std::size_t limit_;
  char buffer_[kBufferSize];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool tooLong_ = false;  // a line too long ended the text
  int error_ = 0;
  std::uint32_t lineNumber_ = 0;
  std::uint64_t bytesRead_ = 0;
  std::string spanning_;  // a line that did not lie whole in the buffer
};

}  // namespace m2order

#endif  // M2ORDER_OS_LINE_READER_H_
