// Fixed-capacity texts.
//
// Every name, path, pattern and line the tool handles lives in a character
// array of fixed capacity. The rules are the same for all of them:
//   - the effective length is the number of characters before the first NUL,
//     or the whole capacity when the array holds no NUL;
//   - assigning or appending never overflows: what does not fit is cut off;
//   - a NUL follows the stored characters only when there is room for it.
// TextRef implements these rules once for any capacity; Text<N> owns the
// storage. Code that takes "a text of any capacity" takes a TextRef.
#ifndef M2ORDER_TEXT_TEXT_H_
#define M2ORDER_TEXT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace m2order {

// Capacities used across the tool.
inline constexpr std::size_t kName = 512;         // module names, source and directory paths
inline constexpr std::size_t kPattern = 2048;     // redirection patterns and directory lists
inline constexpr std::size_t kSourceLine = 1024;  // one source line, terminator included
inline constexpr std::size_t kRedirectionLine =
    4096;  // one redirection-file line, terminator included

// Copies `src` into dst[0, capacity) starting at `at` (at <= capacity), cut
// at the capacity, and writes a NUL after the copy when there is room.
// Returns true iff every character of `src` was stored.
bool CopyBounded(char* dst, std::size_t capacity, std::size_t at, std::string_view src);

// True for the characters Trim removes: space and horizontal tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks at both of its ends.
std::string_view TrimmedView(std::string_view text);

// A mutable view of a fixed-capacity text; does not own the storage.
class TextRef {
 public:
  TextRef(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const;
  bool empty() const { return capacity_ == 0 || data_[0] == '\0'; }
  std::string_view view() const { return {data_, size()}; }
  char* data() const { return data_; }

  // Replace the contents; true iff everything fitted.
  bool Assign(std::string_view s) const { return CopyBounded(data_, capacity_, 0, s); }
  // Add behind the effective end; true iff everything fitted.
  bool Append(std::string_view s) const { return CopyBounded(data_, capacity_, size(), s); }
  // Cut to the first n characters (n <= size()).
  void Truncate(std::size_t n) const;
  void Clear() const { Truncate(0); }

 private:
  char* data_;
  std::size_t capacity_;
};

// Storage for a text of capacity N, initially empty.
template <std::size_t N>
class Text {
  static_assert(N >= 1);

 public:
  Text() = default;
  explicit Text(std::string_view s) { ref().Assign(s); }

  static constexpr std::size_t capacity() { return N; }
  TextRef ref() { return TextRef(data_, N); }
  std::size_t size() const { return TextRef(const_cast<char*>(data_), N).size(); }
  bool empty() const { return data_[0] == '\0'; }
  std::string_view view() const { return {data_, size()}; }
  const char* data() const { return data_; }
  char* data() { return data_; }
  char operator[](std::size_t i) const { return data_[i]; }

  bool Assign(std::string_view s) { return ref().Assign(s); }
  bool Append(std::string_view s) { return ref().Append(s); }
  void Truncate(std::size_t n) { ref().Truncate(n); }
  void Clear() { ref().Clear(); }
  // True when the text fills its whole capacity and so carries no NUL.
  bool full() const { return size() == N; }

 private:
  char data_[N] = {};
};

// A text of capacity N kept in the bytes it holds rather than in N of them,
// for tables of thousands of mostly short texts. It holds what a Text<N>
// given the same assignment would.
template <std::size_t N>
class CompactText {
 public:
  // As Text<N>::Assign: true iff everything fitted.
  bool Assign(std::string_view s) {
    Text<N> text;
    const bool fitted = text.Assign(s);
    text_.assign(text.view());
    return fitted;
  }
  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  bool full() const { return text_.size() == N; }

 private:
  std::string text_;
};

// Removes the blanks at both ends of `text` in place.
void Trim(TextRef text);

}  // namespace m2order

#endif  // M2ORDER_TEXT_TEXT_H_
