#include "Error.h"

#include "ExceptionHelper/Exception.h"
#include "VendorSdk/BdpStatusName.h"

namespace CorvaneWebProtection {
namespace Error {

std::string BdpStatusToString(_BdpStatus status) {
    if (const char* name = VendorSdk::BdpStatusName(static_cast<std::uint32_t>(status))) return name;
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Unknown status"));
}

void CheckError(_BdpStatus status) {
    if (status == BDP_SUCCESS) return;
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(BdpStatusToString(status)));
}

}  // namespace Error
}  // namespace CorvaneWebProtection
