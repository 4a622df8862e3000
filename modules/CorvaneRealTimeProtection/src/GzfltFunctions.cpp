/*
 * Turns a weak hold on the gzflt functions into a strong one, or throws once they are gone.
 */
#include "GzfltFunctions.h"

#include "ExceptionHelper/Exception.h"

#include <boost/throw_exception.hpp>

namespace CorvaneRealTimeProtection {
namespace Detail {

GzfltFunctionsPtr SharedFromWeak(const GzfltFunctionsWeakPtr& functions) {
    // Locking once, not testing expired() first, leaves no gap for the last owner to let go.
    GzfltFunctionsPtr strong = functions.lock();
    if (!strong) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't get gzfl functions from weak ptr"));
    return strong;
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
