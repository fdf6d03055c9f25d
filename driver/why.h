// SPDX-License-Identifier: Apache-2.0
// Why a module is in the program: the chain of imports that reached it.
#ifndef M2ORDER_DRIVER_WHY_H_
#define M2ORDER_DRIVER_WHY_H_

#include <string>
#include <string_view>

#include "driver/account.h"
#include "driver/traversal.h"

namespace m2order {

// Appends to *text the chain of imports along which `traversal`, which
// ended kDone, first reached the module called `module`, one module a line,
// each line ended by `lineEnd`: the program with its source, then each
// module that the one before imports, as "-> Name (file:line)" with the file
// and line of that import. Returns true when the module's source was found.
// Otherwise leaves *text as it was and returns false after telling on
// `account` why: that no module of the program imports `module`, or that its
// source was not found, with the chain and where it was looked for.
bool FormatWhy(const Traversal& traversal, std::string_view module, std::string_view lineEnd,
               std::string* text, RunAccount& account);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_WHY_H_
