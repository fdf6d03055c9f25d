// SPDX-License-Identifier: Apache-2.0
// Sequential byte input: what the line reader reads from.
#ifndef M2ORDER_OS_BYTE_SOURCE_H_
#define M2ORDER_OS_BYTE_SOURCE_H_

#include <cstddef>
#include <new>

namespace m2order {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to `capacity` bytes into `buffer`. Returns the number read, 0 at
  // the end of the input, or -1 on a read error, with the error's errno value
  // in *error.
  virtual long Read(char* buffer, std::size_t capacity, int* error) = 0;
};

// A base for a source class `Source` whose objects are mostly made one at a
// time, as a traversal opens, reads and closes one file after another: the
// room of one object is kept, on each thread, for the next one made, so
// that opening a file takes nothing from the heap. A source made while
// another one lives takes its room from the heap.
template <typename Source>
class KeptRoom {
 public:
  static void* operator new(std::size_t size) {
    Room& room = KeptRoom::room();
    if (size > sizeof(room.bytes) || room.taken) return ::operator new(size);
    room.taken = true;
    return room.bytes;
  }
  static void operator delete(void* memory) {
    Room& room = KeptRoom::room();
    if (memory == room.bytes) {
      room.taken = false;
    } else {
      ::operator delete(memory);
    }
  }

 private:
  struct Room {
    alignas(Source) unsigned char bytes[sizeof(Source)];
    bool taken = false;
  };
  // In a function: Source is complete only where its objects are made.
  static Room& room() {
    thread_local Room kept;
    return kept;
  }
};

}  // namespace m2order

#endif  // M2ORDER_OS_BYTE_SOURCE_H_
