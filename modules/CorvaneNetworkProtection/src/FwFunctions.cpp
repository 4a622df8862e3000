/*
 * Fills the record by expanding the two name lists into one assignment per entry point, so the set
 * bound here cannot drift from the set of members declared.
 */
#include "FwFunctions.h"

#include <boost/make_shared.hpp>

namespace CorvaneNetworkProtection {
namespace Detail {

FwFunctions::FwFunctions(boost::shared_ptr<DllHelper::Dll> library) {
// Dereferencing the member gives a reference to its DllFunction type, and stripping the reference
// leaves what make_shared has to build; decltype does not evaluate the expression, so the still
// empty pointer is not followed. #name turns the token into the lookup text.
#define CORVANE_FW_BIND(name) name = boost::make_shared<std::remove_reference_t<decltype(*name)>>(library, #name);
    // An exception from one binding leaves the constructor at once: the later names are not tried,
    // and the members already set are released with the unfinished record.
    CORVANE_FW_POINTER_ENTRY_POINTS(CORVANE_FW_BIND)
    CORVANE_FW_PLAIN_ENTRY_POINTS(CORVANE_FW_BIND)
#undef CORVANE_FW_BIND
}

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
