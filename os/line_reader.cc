#include "os/line_reader.h"

#include <cstring>

namespace m2order {

bool LineReader::Fill() {
  if (atEnd_ || error_ != 0) return false;
  const long n = source_.Read(buffer_, kBufferSize, &error_);
  if (n < 0) return false;
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(n);
  return true;
}

bool LineReader::TakeBufferedLine(TextRef line, std::size_t* length) {
  const char* start = buffer_ + begin_;
  const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
  if (lf == nullptr) return false;
  const auto taken = static_cast<std::size_t>(lf - start);
  const std::size_t size = taken > 0 && start[taken - 1] == '\r' ? taken - 1 : taken;
  if (size >= line.capacity()) return false;
  std::memcpy(line.data(), start, size);
  line.data()[size] = '\0';
  begin_ += taken + 1;
  ++lineNumber_;
  *length = size;
  return true;
}

LineStatus LineReader::ReadLine(TextRef line, std::size_t* length) {
  const std::size_t capacity = line.capacity();
  char* out = line.data();
  if (TakeBufferedLine(line, length)) return LineStatus::kLine;
  std::size_t n = 0;  // bytes before the LF, a CR before it included
  char last = '\0';
  bool ended = false;  // the LF was found
  while (!ended) {
    if (begin_ == end_ && !Fill()) {
      if (error_ != 0) return LineStatus::kError;
      if (n == 0) return LineStatus::kEnd;
      last = '\0';  // a CR at the very end of the input is an ordinary byte
      break;
    }
    const char* start = buffer_ + begin_;
    const std::size_t available = end_ - begin_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t take = lf == nullptr ? available : static_cast<std::size_t>(lf - start);
    if (n < capacity) std::memcpy(out + n, start, take < capacity - n ? take : capacity - n);
    if (take > 0) last = start[take - 1];
    n += take;
    begin_ += take;
    if (lf != nullptr) {
      ++begin_;
      ended = true;
    }
  }
  ++lineNumber_;
  const std::size_t size = last == '\r' ? n - 1 : n;
  if (size >= capacity) return LineStatus::kTooLong;
  out[size] = '\0';
  *length = size;
  return LineStatus::kLine;
}

}  // namespace m2order
