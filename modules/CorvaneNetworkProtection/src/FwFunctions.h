#pragma once

#include "DllHelper/Dll.h"
#include "FwEntryPoints.h"
#include "VendorSdk/Firewall.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneNetworkProtection {
namespace Detail {

// The firewall library's 141 entry points, each bound by its own name with the signature of the library's
// interface. The record does not keep the library loaded: whoever holds it holds the library too, for as long as
// the record can be called. Built all or nothing, never changed afterwards, callable from any thread.
struct FwFunctions {
    // Binds every entry point in order; a missing one throws ExceptionHelper::Windows named after it, an empty
    // library ExceptionHelper::Exception named after the first.
    explicit FwFunctions(boost::shared_ptr<DllHelper::Dll> library);

#define CORVANE_FW_POINTER_MEMBER(name) boost::shared_ptr<DllHelper::Detail::DllFunction<decltype(&::name), 1>> name;
#define CORVANE_FW_PLAIN_MEMBER(name) boost::shared_ptr<DllHelper::Detail::DllFunction<decltype(::name)>> name;
    CORVANE_FW_POINTER_ENTRY_POINTS(CORVANE_FW_POINTER_MEMBER)
    CORVANE_FW_PLAIN_ENTRY_POINTS(CORVANE_FW_PLAIN_MEMBER)
#undef CORVANE_FW_POINTER_MEMBER
#undef CORVANE_FW_PLAIN_MEMBER
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
