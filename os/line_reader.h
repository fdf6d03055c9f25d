// The line reader shared by every text file the tool reads.
//
// A line is the bytes up to the next LF; a CR directly before the LF belongs
// to the line end; a CR elsewhere, NUL and 0x1A are ordinary bytes. The last
// line needs no LF.
#ifndef M2ORDER_OS_LINE_READER_H_
#define M2ORDER_OS_LINE_READER_H_

#include <cstddef>
#include <cstdint>

#include "os/byte_source.h"
#include "text/text.h"

namespace m2order {

enum class LineStatus {
  kLine,     // a whole line was stored
  kTooLong,  // the line did not fit; it was consumed up to its line end
  kEnd,      // no line is left
  kError,    // the source failed; see LineReader::error()
};

class LineReader {
 public:
  explicit LineReader(ByteSource& source) : source_(source) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line into `line`. A line of at most capacity-1 bytes is
  // stored followed by a NUL, and *length is set to its byte count (it may
  // hold NUL bytes of its own, so *length can exceed line.size()). A longer
  // line is consumed and reported as kTooLong; `line` is then unspecified.
  LineStatus ReadLine(TextRef line, std::size_t* length);

  // Number of lines consumed so far, too long ones included.
  std::uint32_t lineNumber() const { return lineNumber_; }
  // errno value of the failure after kError.
  int error() const { return error_; }

 private:
  // Makes sure buffered bytes are available; false at the end or on error.
  bool Fill();

  // ReadLine for the common case of a line that lies whole in the buffer,
  // its LF included, and fits in `line`: one search and one copy. False,
  // having consumed nothing, for any other line.
  bool TakeBufferedLine(TextRef line, std::size_t* length);

  static constexpr std::size_t kBufferSize = 16384;

  ByteSource& source_;
  char buffer_[kBufferSize];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
  std::uint32_t lineNumber_ = 0;
};

}  // namespace m2order

#endif  // M2ORDER_OS_LINE_READER_H_
