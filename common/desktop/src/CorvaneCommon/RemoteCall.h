#pragma once

#include <functional>

namespace CorvaneCommon {

// Runs one step of a handler that calls the service. A remote-call failure ends the step, not the handler or the
// page: it is logged at level 4000 under the handler's function name and the program's component
// ("RCF::RemoteException:" or "RCF::Exception:" followed by the library's error text) and false is returned.
// Other exceptions pass.
bool ContainRemoteFailure(const char* function, const std::function<void()>& step);

}  // namespace CorvaneCommon
