// SPDX-License-Identifier: Apache-2.0
#include "os/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/test_support.h"

namespace m2order {
namespace {

// Pieces below and above the size written through, and above the buffer's.
TEST(FdSinkTest, WritesPiecesInTheirOrderWhateverTheirSize) {
  test::ScopedTempDir dir;
  const std::string path = dir.Path("out");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // 5000 bytes is over the 4096 written through, and 70000 is also over the 65536 of the buffer.
  // The single letters are buffered, so "a" and "c" must be flushed ahead of the large pieces that
  // follow them.
  const std::string large(5000, 'b');
  const std::string huge(70000, 'd');
  FdSink sink(fd);
  for (const std::string_view piece :
       {std::string_view("a"), std::string_view(large), std::string_view("c"),
        std::string_view(huge), std::string_view("e")}) {
    sink.Write(piece);
  }
  EXPECT_TRUE(sink.Flush());
  ::close(fd);
  EXPECT_EQ(test::ReadFile(path), "a" + large + "c" + huge + "e");
}

TEST(FdSinkTest, KeepsTheFirstFailure) {
  test::ScopedTempDir dir;
  const std::string path = dir.Path("out");
  test::WriteFile(path, "kept");
  // Opened for reading only, so that writing to it fails with EBADF.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FdSink sink(fd);
  sink.Write(std::string(5000, 'b'));
  // The large piece has already failed; this one is only buffered, and Flush drops it and still
  // returns false.
  sink.Write("c");
  EXPECT_FALSE(sink.Flush());
  EXPECT_EQ(sink.error(), EBADF);
  ::close(fd);
  EXPECT_EQ(test::ReadFile(path), "kept");
}

}  // namespace
}  // namespace m2order
