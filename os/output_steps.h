// SPDX-License-Identifier: Apache-2.0
// The order of FileSystem::WriteOutputs' work, for the platforms' own ways
// of writing an output and of holding interrupts off.
#ifndef M2ORDER_OS_OUTPUT_STEPS_H_
#define M2ORDER_OS_OUTPUT_STEPS_H_

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "os/file_system.h"

namespace m2order {

// Writes every output with `prepare`(Prepared&, const Output&), which
// returns 0 or an errno value; only when every one is written are they put
// in place with Prepared::Commit(), in the order given, while a
// HeldInterrupts lives. An output not put in place is discarded as its
// Prepared goes. Returns as FileSystem::WriteOutputs does.
template <typename Prepared, typename HeldInterrupts, typename Prepare>
int WriteOutputsInTurn(std::span<const Output> outputs, std::size_t* failed, Prepare prepare) {
  std::vector<std::unique_ptr<Prepared>> prepared;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    prepared.push_back(std::make_unique<Prepared>());
    if (const int error = prepare(*prepared.back(), outputs[i]); error != 0) {
      *failed = i;
      return error;
    }
  }
  const HeldInterrupts held;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (const int error = prepared[i]->Commit(); error != 0) {
      *failed = i;
      return error;
    }
  }
  return 0;
}

}  // namespace m2order

#endif  // M2ORDER_OS_OUTPUT_STEPS_H_
