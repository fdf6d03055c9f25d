// SPDX-License-Identifier: Apache-2.0
#include "os/heap.h"

namespace m2order {
namespace {

// Constant-initialised because operator new may read it before main, ahead of any constructor.
constinit bool largeHeapExpected = false;

}  // namespace

void ExpectLargeHeap() { largeHeapExpected = true; }

bool LargeHeapExpected() { return largeHeapExpected; }

}  // namespace m2order
