// SPDX-License-Identifier: Apache-2.0
#include "os/console.h"

#include <unistd.h>

#include "os/posix_io.h"

namespace m2order {

void FdSink::Write(std::string_view bytes) {
  if (bytes.size() >= kWriteThrough) {
    // What is buffered came earlier, so it must go out before this piece to keep the order.
    Flush();
    if (error_ == 0) error_ = WriteAll(fd_, bytes);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

bool FdSink::Flush() {
  if (error_ == 0) error_ = WriteAll(fd_, buffer_);
  // Emptied after a failure too, so that bytes which can no longer be written do not pile up.
  buffer_.clear();
  return error_ == 0;
}

void StderrSink::Report(std::string_view message) {
  std::string line = "m2order: ";
  line.append(message);
  Hint(line);
}

void StderrSink::Hint(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  WriteAll(STDERR_FILENO, text);
}

}  // namespace m2order
