/*
 * Adds each handler to its stage's signal and returns the connection that can remove it.
 */
#include "SignalsImpl.h"

namespace CorvaneReset {
namespace Detail {

boost::signals2::connection SignalsImpl::ResetStarted(const boost::function<void()>& handler) {
    // Discarding the returned connection leaves the handler connected.
    return resetStarted.connect(handler);
}

boost::signals2::connection SignalsImpl::Resetting(const boost::function<void()>& handler) {
    return resetting.connect(handler);
}

boost::signals2::connection SignalsImpl::ResetFinished(const boost::function<void()>& handler) {
    // A handler connected twice is called twice per raise.
    return resetFinished.connect(handler);
}

}  // namespace Detail
}  // namespace CorvaneReset
