// Standard output and standard error.
#ifndef M2ORDER_OS_CONSOLE_H_
#define M2ORDER_OS_CONSOLE_H_

#include <string>
#include <string_view>

namespace m2order {

// Where the tool's result lines go.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // Writes `text` followed by CR LF, the tool's line end.
  virtual void WriteLine(std::string_view text) = 0;
};

// A LineSink over a file descriptor, buffered. The first failed write is
// remembered and nothing is written after it.
class FdSink : public LineSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  void WriteLine(std::string_view text) override;
  // Writes out what is buffered. Returns false if any write failed.
  bool Flush();
  // errno value of the first failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 65536;

  int fd_;
  std::string buffer_;
  int error_ = 0;
};

// Where messages for the user go: fatal errors and warnings, one line each.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void Report(std::string_view message) = 0;
};

// Writes "m2order: " followed by the message and LF on standard error.
class StderrSink : public ErrorSink {
 public:
  void Report(std::string_view message) override;
};

}  // namespace m2order

#endif  // M2ORDER_OS_CONSOLE_H_
