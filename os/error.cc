#include "os/error.h"

#include <cerrno>
#include <cstring>

namespace m2order {

int LastError() { return errno; }

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace m2order
