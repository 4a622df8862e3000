#pragma once

#include <string>

namespace Logger {

// The qualified name of a function as log lines show it, from the compiler's __PRETTY_FUNCTION__ text: the
// return type, the parameter list and the qualifiers after it are dropped, and the template parameters of the
// enclosing classes are replaced by the arguments the compiler lists after "[with", so a member of a class
// template reads "Ns::Detail::KernelImpl<Ns::IKernel>::KernelImpl". A lambda is named by its enclosing
// function. Text that does not look like a signature comes back unchanged.
std::string QualifiedFunctionName(const char* prettyFunction);

}  // namespace Logger
