#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"

#include "ExceptionHelper/Exception.h"
#include "sqlitepp/exception.h"

#include <sqlite3.h>
#include <boost/exception/get_error_info.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <system_error>

namespace CorvaneCommon {

namespace {

// The operating system's error behind the failure, 0 when it carries none.
int SystemError(const std::exception& failure) {
    if (const auto* store = dynamic_cast<const sqlitepp::exception*>(&failure)) return store->system_error();
    if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
        return system->code().category() == std::generic_category() ||
                       system->code().category() == std::system_category()
                   ? system->code().value()
                   : 0;
    if (const auto* system = dynamic_cast<const boost::system::system_error*>(&failure))
        return system->code().category() == boost::system::generic_category() ||
                       system->code().category() == boost::system::system_category()
                   ? system->code().value()
                   : 0;
    if (const auto* suite = dynamic_cast<const boost::exception*>(&failure))
        if (const std::uint32_t* error = boost::get_error_info<ExceptionHelper::ErrorInfo>(*suite))
            return static_cast<int>(*error);
    return 0;
}

}  // namespace

std::string StoreFailureReason(const std::exception& failure) {
    const int error = SystemError(failure);
    const auto* store = dynamic_cast<const sqlitepp::exception*>(&failure);
    if ((store && store->disk_full()) || error == ENOSPC || error == EDQUOT) return "the service's data disk is full";
    if (error == EROFS) return "the service's data disk is read-only";
    if (store && ((store->code() & 0xff) == SQLITE_CORRUPT || (store->code() & 0xff) == SQLITE_NOTADB))
        return "the service's store is damaged";
    return failure.what();
}

StoreWriteFailed::StoreWriteFailed(const std::string& what, const std::exception& failure)
    : std::runtime_error(what + ": " + StoreFailureReason(failure)) {}

StoreWriteFailed::~StoreWriteFailed() noexcept = default;

}  // namespace CorvaneCommon
