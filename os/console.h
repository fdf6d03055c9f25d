// SPDX-License-Identifier: Apache-2.0
// Standard output and standard error.
#ifndef M2ORDER_OS_CONSOLE_H_
#define M2ORDER_OS_CONSOLE_H_

#include <string>
#include <string_view>

namespace m2order {

// Where the tool's result goes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A ByteSink over a file descriptor, buffered. A piece of kWriteThrough
// bytes or more is written at once, after what is buffered: copying it
// would cost more than the call it saves. The first failed write is
// remembered and nothing is written after it.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  void Write(std::string_view bytes) override;
  // Writes out what is buffered. Returns false if any write failed.
  bool Flush();
  // errno value of the first failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 65536;
  static constexpr std::size_t kWriteThrough = 4096;

  int fd_;
  std::string buffer_;
  int error_ = 0;
};

// Where messages for the user go, one line each.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  // A message of the tool's: fatal errors, warnings and the -v account.
  virtual void Report(std::string_view message) = 0;
  // A line that stands as it is, such as a pointer to --help.
  virtual void Hint(std::string_view line) = 0;
};

// Writes to standard error: a message as "m2order: " + message, a hint as
// it is, each followed by LF.
class StderrSink : public ErrorSink {
 public:
  void Report(std::string_view message) override;
  void Hint(std::string_view line) override;
};

}  // namespace m2order

#endif  // M2ORDER_OS_CONSOLE_H_
