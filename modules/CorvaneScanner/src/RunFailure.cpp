/*
 * Settles the one reason a failed run reports: the first non-empty text noted, else the
 * exception's message, else a fixed sentence.
 */
#include "RunFailure.h"

namespace CorvaneScanner {
namespace Detail {

void RunFailure::Note(const std::string& reason) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (reason_.empty()) reason_ = reason;
}

std::string RunFailure::Reason(const std::exception_ptr& error) const {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!reason_.empty()) return reason_;
    }
    if (error) {
        try {
            // Rethrown only to read its message; a foreign type or an empty what() falls through
            // to the fixed text.
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            if (failure.what() && *failure.what()) return failure.what();
        } catch (...) {
        }
    }
    return "the scanner met an error it could not recover from";
}

}  // namespace Detail
}  // namespace CorvaneScanner
