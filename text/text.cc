#include "text/text.h"

#include <cstring>

namespace m2order {

bool CopyBounded(char* dst, std::size_t capacity, std::size_t at, std::string_view src) {
  const std::size_t room = capacity - at;
  const std::size_t n = src.size() < room ? src.size() : room;
  if (n > 0) std::memmove(dst + at, src.data(), n);
  if (at + n < capacity) dst[at + n] = '\0';
  return n == src.size();
}

std::string_view TrimmedView(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

std::size_t TextRef::size() const {
  const void* nul = std::memchr(data_, '\0', capacity_);
  return nul == nullptr ? capacity_
                        : static_cast<std::size_t>(static_cast<const char*>(nul) - data_);
}

void TextRef::Truncate(std::size_t n) const {
  if (n < capacity_) data_[n] = '\0';
}

void Trim(TextRef text) {
  // The trimmed text lies inside the old one, so the copy moves it to the
  // front (CopyBounded copies with memmove) and terminates it.
  text.Assign(TrimmedView(text.view()));
}

}  // namespace m2order
