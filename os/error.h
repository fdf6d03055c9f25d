// The system's error reasons.
#ifndef M2ORDER_OS_ERROR_H_
#define M2ORDER_OS_ERROR_H_

#include <string>

namespace m2order {

// errno as the last failed system call left it. The one place the tool reads errno.
int LastError();

// The system's reason for the errno value `error`, as a short sentence.
std::string ErrorText(int error);

}  // namespace m2order

#endif  // M2ORDER_OS_ERROR_H_
