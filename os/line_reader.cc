// SPDX-License-Identifier: Apache-2.0
#include "os/line_reader.h"

#include <algorithm>
#include <cstring>

#include "text/text.h"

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
  bytesRead_ += end_;
  return true;
}

LineStatus LineReader::TooLong() {
  tooLong_ = true;
  return LineStatus::kTooLong;
}

LineStatus LineReader::ReadLine(std::string_view* line) {
  if (tooLong_) return LineStatus::kEnd;
  // The common case: the line lies whole in the buffer, its LF included, and
  // is handed out where it lies.
  const char* start = buffer_ + begin_;
  const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
  if (lf != nullptr) {
    const auto taken = static_cast<std::size_t>(lf - start);
    const std::size_t size = LineLength(std::string_view(start, taken), true);
    begin_ += taken + 1;
    ++lineNumber_;
    if (IsTooLong(size, limit_)) return TooLong();
    *line = std::string_view(start, size);
    return LineStatus::kLine;
  }

  // Otherwise the line is gathered across refills, and read no further than
  // the limit once it is past it: nothing of a longer line is used.
  spanning_.clear();
  std::size_t n = 0;  // bytes before the LF, a CR before it included
  bool atLf = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (error_ != 0) return LineStatus::kError;
      if (n == 0) return LineStatus::kEnd;
      break;
    }
    start = buffer_ + begin_;
    const std::size_t available = end_ - begin_;
    lf = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t take = lf == nullptr ? available : static_cast<std::size_t>(lf - start);
    spanning_.append(start, std::min(take, limit_ + 1 - n));
    n += take;
    begin_ += take;
    if (lf != nullptr) {
      ++begin_;
      atLf = true;
      break;
    }
    if (IsTooLongWithoutLf(n, limit_)) {
      ++lineNumber_;
      return TooLong();
    }
  }
  ++lineNumber_;
  // Of a line longer than the limit, only the first limit + 1 bytes are kept;
  // the line is too long whatever they end in.
  const std::size_t size = n > spanning_.size() ? n : LineLength(spanning_, atLf);
  if (IsTooLong(size, limit_)) return TooLong();
  *line = std::string_view(spanning_.data(), size);
  return LineStatus::kLine;
}

}  // namespace m2order
