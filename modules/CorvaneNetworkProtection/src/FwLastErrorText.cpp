/*
 * Turns the library's last error into text for a message: the code is fetched through the bound
 * entry point, matched against the known constants, and written as a number when none fits.
 */
#include "FwLastErrorText.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// The pointer must hold a record, as it is dereferenced unchecked. It is taken by value, so the
// function has its own reference to give up.
std::string FwLastErrorText(boost::shared_ptr<FwFunctions> functions) {
    // Kept in a local so that the name and the numeric fallback describe the same error, without a
    // second call.
    const int32_t code = (*functions->FwGetLastError)();
    // Gives up this function's reference before any text is built; from here on only the local
    // code is used.
    functions.reset();
    // There is no default branch: a code without a case leaves the switch and reaches the number
    // below.
    switch (code) {
        case FW_ERROR_INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case FW_ERROR_NO_MEMORY:
            return "NO_MEMORY";
        case FW_ERROR_INVALID_INDEX:
            return "INVALID_INDEX";
        case FW_ERROR_CORE_ALREADY_CREATED:
            return "CORE_ALREADY_CREATED";
        case FW_ERROR_BDFWCORE_NOT_FOUND:
            return "BDFWCORE_NOT_FOUND";
        case FW_ERROR_BDFWCORE_INCOMPATIBLE:
            return "BDFWCORE_INCOMPATIBLE";
        case FW_ERROR_CORE_ALREADY_INITIALIZED:
            return "CORE_ALREADY_INITIALIZED";
        case FW_ERROR_CORE_NOT_INITIALIZED:
            return "CORE_NOT_INITIALIZED";
    }
    // For example, an unlisted code of -70 comes back as "-70", sign included.
    return std::to_string(code);
}

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
