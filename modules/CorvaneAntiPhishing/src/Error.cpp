#include "Error.h"

#include "Log.h"
#include "VendorSdk/OnlineThreats.h"

namespace CorvaneAntiPhishing {
namespace Error {

std::wstring ToString(std::int32_t status) {
    switch (status) {
        case BDONLINETHREATS_ERROR_FAILED:
            return L"BDONLINETHREATS_ERROR_FAILED";
        case BDONLINETHREATS_ERROR_FAILED_LOADING_LIBRARY:
            return L"BDONLINETHREATS_ERROR_FAILED_LOADING_LIBRARY";
        case BDONLINETHREATS_ERROR_NO_MEMORY:
            return L"BDONLINETHREATS_ERROR_NO_MEMORY";
        case BDONLINETHREATS_ERROR_BUSY:
            return L"BDONLINETHREATS_ERROR_BUSY";
        case BDONLINETHREATS_ERROR_INVALIDPARAMETER:
            return L"BDONLINETHREATS_ERROR_INVALIDPARAMETER";
        case BDONLINETHREATS_ERROR_CORE_ENGINE:
            return L"BDONLINETHREATS_ERROR_CORE_ENGINE";
        case BDONLINETHREATS_ERROR_INIT_REQUIRED:
            return L"BDONLINETHREATS_ERROR_INIT_REQUIRED";
        case BDONLINETHREATS_ERROR_FILE_ACCESS:
            return L"BDONLINETHREATS_ERROR_FILE_ACCESS";
        case BDONLINETHREATS_ERROR_UNEXPECTED:
            return L"BDONLINETHREATS_ERROR_UNEXPECTED";
        case BDONLINETHREATS_ERROR_INVALIDSIGPATH:
            return L"BDONLINETHREATS_ERROR_INVALIDSIGPATH";
        case BDONLINETHREATS_ERROR_CLOUD_NOT_RESPONDING:
            return L"BDONLINETHREATS_ERROR_CLOUD_NOT_RESPONDING";
        case BDONLINETHREATS_ERROR_CLOUD_INIT_FAILED:
            return L"BDONLINETHREATS_ERROR_CLOUD_INIT_FAILED";
        default:
            CORVANE_ANTIPHISHING_LOG(Logger::LevelError, L"unknown error. error=" << status);
            return std::wstring();
    }
}

}  // namespace Error
}  // namespace CorvaneAntiPhishing
