#include "Error.h"

#include "ExceptionHelper/Exception.h"
#include "Log.h"

namespace CorvaneEmailProtection {

void Error::CheckError(_BdpStatus status) {
    if (status != BDP_SUCCESS) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(BdpStatusToString(status)));
}

std::string Error::BdpStatusToString(_BdpStatus status) {
    switch (status) {
        case BDP_NOT_SUPPORTED:
            return "BDP_NOT_SUPPORTED";
        case BDP_NOT_FOUND:
            return "BDP_NOT_FOUND";
        case BDP_ACCESS_DENIED:
            return "BDP_ACCESS_DENIED";
        case BDP_INVALID_REQUEST:
            return "BDP_INVALID_REQUEST";
        case BDP_NOT_ENOUGH_MEMORY:
            return "BDP_NOT_ENOUGH_MEMORY";
        case BDP_UNKNOWN_ERROR:
            return "BDP_UNKNOWN_ERROR";
        case BDP_INVALID_PARAMETER:
            return "BDP_INVALID_PARAMETER";
        default:
            break;
    }
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::Error::BdpStatusToString", Logger::LevelError,
                                 L"Unknown status. Status: " << static_cast<std::uint32_t>(status));
    return std::string();
}

}  // namespace CorvaneEmailProtection
