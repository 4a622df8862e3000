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

// A setting's change through the module object, or without it the change's failure as Required tells it, or with no
// `feature` (nullptr) nothing at all.
template <class Pointer, class Write>
void WriteThrough(const Pointer& module, const char* feature, Write write) {
    if (module)
        write(*module);
    else if (feature)
        Required(module, feature);
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel

// A server object's ReadSetting and WriteSetting (CorvaneServiceKernel/SettingMethods.h), in its class, through one
// module object, `module_` an expression of the object's that gives it (its director, its options) or null: a read
// answers `read(module)`, or its `absent` without it; a change is `write(module)`, or without it WriteThrough's
// failure naming `feature_` ("feature not available", 39), or nothing when `feature_` is nullptr.
// clang-format off
#define CORVANE_SETTINGS_THROUGH(module_, feature_) \
    template <class T, class Read> \
    T ReadSetting(Read read, T absent) const { \
        const auto module = module_; \
        return module ? read(*module) : absent; \
    } \
    template <class Write> \
    void WriteSetting(Write write) const { \
        ::CorvaneServiceKernel::Detail::WriteThrough(module_, feature_, write); \
    }
// clang-format on
