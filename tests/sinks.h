// SPDX-License-Identifier: Apache-2.0
// Sinks that keep what the tool writes, for tests and fuzz targets.
#ifndef M2ORDER_TESTS_SINKS_H_
#define M2ORDER_TESTS_SINKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "os/console.h"

namespace m2order::test {

// Collects the result.
class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Collects the lines for standard error, messages without the "m2order: "
// that the program puts before them.
class CollectErrors : public ErrorSink {
 public:
  void Report(std::string_view message) override { messages.emplace_back(message); }
  void Hint(std::string_view line) override { messages.emplace_back(line); }
  std::vector<std::string> messages;
};

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_SINKS_H_
