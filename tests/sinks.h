// Sinks that keep what the tool writes, for tests and fuzz targets.
#ifndef M2ORDER_TESTS_SINKS_H_
#define M2ORDER_TESTS_SINKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "os/console.h"

namespace m2order::test {

// Collects the result lines, CR LF included.
class StringSink : public LineSink {
 public:
  void WriteLine(std::string_view line) override {
    text.append(line);
    text.append("\r\n");
  }
  std::string text;
};

// Collects the messages for standard error.
class CollectErrors : public ErrorSink {
 public:
  void Report(std::string_view message) override { messages.emplace_back(message); }
  std::vector<std::string> messages;
};

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_SINKS_H_
