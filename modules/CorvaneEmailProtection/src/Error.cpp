#include "Error.h"

#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "VendorSdk/BdpStatusName.h"

namespace CorvaneEmailProtection {

void Error::CheckError(_BdpStatus status) {
    if (status != BDP_SUCCESS) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(BdpStatusToString(status)));
}

std::string Error::BdpStatusToString(_BdpStatus status) {
    if (const char* name = VendorSdk::BdpStatusName(status)) return name;
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::Error::BdpStatusToString", Logger::LevelError,
                                 L"Unknown status. Status: " << static_cast<std::uint32_t>(status));
    return std::string();
}

}  // namespace CorvaneEmailProtection
