/*
 * Stores an error id, a sub-system error and a text; the pointer from what() lives only as long as
 * the exception.
 */
#include "RCF/Exception.h"

namespace RCF {

Exception::Exception(int errorId, std::string errorString, int subSystemError)
    : errorId_(errorId), subSystemError_(subSystemError), errorString_(std::move(errorString)) {}
Exception::~Exception() noexcept = default;
const char* Exception::what() const noexcept { return errorString_.c_str(); }

RemoteException::~RemoteException() noexcept = default;

}  // namespace RCF
