#include "Error.h"

#include "ExceptionHelper/Exception.h"
#include "VendorSdk/Antispam.h"

namespace CorvaneAntiSpam {
namespace Error {

std::string ToString(std::int32_t code) {
    switch (code) {
        case BDANTISPAM_ERROR_FAILED:
            return "BDANTISPAM_ERROR_FAILED";
        case BDANTISPAM_ERROR_LOAD_CORE_LIBRARY:
            return "BDANTISPAM_ERROR_LOAD_CORE_LIBRARY";
        case BDANTISPAM_ERROR_NO_MEMORY:
            return "BDANTISPAM_ERROR_NO_MEMORY";
        case BDANTISPAM_ERROR_BUSY:
            return "BDANTISPAM_ERROR_BUSY";
        case BDANTISPAM_ERROR_INVALIDPARAMETER:
            return "BDANTISPAM_ERROR_INVALIDPARAMETER";
        case BDANTISPAM_ERROR_CORE_ENGINE:
            return "BDANTISPAM_ERROR_CORE_ENGINE";
        case BDANTISPAM_ERROR_INIT_REQUIRED:
            return "BDANTISPAM_ERROR_INIT_REQUIRED";
        case BDANTISPAM_ERROR_ALREADY_INITIALIZED:
            return "BDANTISPAM_ERROR_ALREADY_INITIALIZED";
        case BDANTISPAM_ERROR_BUFFERTOOSMALL:
            return "BDANTISPAM_ERROR_BUFFERTOOSMALL";
        case BDANTISPAM_ERROR_FILE_ACCESS:
            return "BDANTISPAM_ERROR_FILE_ACCESS";
        case BDANTISPAM_ERROR_BLACKBOX_NO_ELEMENT:
            return "BDANTISPAM_ERROR_BLACKBOX_NO_ELEMENT";
        case BDANTISPAM_ERROR_UNEXPECTED:
            return "BDANTISPAM_ERROR_UNEXPECTED";
        case BDANTISPAM_ERROR_INVALIDSIGPATH:
            return "BDANTISPAM_ERROR_INVALIDSIGPATH";
        case BDANTISPAM_ERROR_CLOUD_NO_RESPONSE:
            return "BDANTISPAM_ERROR_CLOUD_NO_RESPONSE";
        case BDANTISPAM_ERROR_COULDNOTUPDATE:
            return "BDANTISPAM_ERROR_COULDNOTUPDATE";
        default:
            return "unknown";
    }
}

void CheckErrors(std::int32_t code) {
    if (code != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(ToString(code)));
}

void CheckErrors(std::int32_t code, const std::string& text) {
    if (code != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(text + ToString(code)));
}

}  // namespace Error
}  // namespace CorvaneAntiSpam
