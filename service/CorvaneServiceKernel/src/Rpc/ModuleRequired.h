#pragma once

#include "RCF/Exception.h"

#include <string>
#include <utility>

namespace CorvaneServiceKernel {
namespace Detail {

// The module (or the module's object) a change is made through, or the change's failure: a change the feature
// cannot carry out because its module is not there (not installed, not started for want of its engine or
// definitions) answers "feature not available" (39) with what is missing, where the call would otherwise be
// answered as made and change nothing. Behind the PIN lock the failure reaches the requester's programs as
// ProtectedChangeFailed with the same words. Reads keep their fixed answers without a module.
template <class Pointer>
Pointer Required(Pointer module, const char* feature) {
    if (!module) throw RCF::Exception(RCF::RcfError_FeatureNotAvailable, std::string(feature) + " is not running");
    return module;
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
