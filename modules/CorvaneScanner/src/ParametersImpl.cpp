/*
 * Keeps the module's collaborators for later readers: the logger goes straight to LoggerHolder,
 * the six directors into members under one mutex. One macro writes each getter and setter pair, so
 * all six lock alike. The bodies are templates outside the header, so other sources can link only
 * against the explicit instantiation at the end; another Interface would need its own.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneScanner {
namespace Detail {

template <class Interface>
void ParametersImpl<Interface>::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    // Name lookup before :: skips functions, so Logger here is the namespace and not this method.
    Logger::LoggerHolder::Instance().Set(logger);
}

// The getter copies under the lock, so the caller's reference outlives a later replacement. The
// setter moves the old reference into previous, declared outside the inner block, so its release
// comes after unlocking; a director whose destructor called back into these methods under the lock
// would deadlock on the non-recursive mutex.
#define CORVANE_SCANNER_PARAMETER(Name, Type, member)                                  \
    template <class Interface>                                                         \
    boost::intrusive_ptr<Type> ParametersImpl<Interface>::Name() const {               \
        std::lock_guard<std::mutex> lock(mutex_);                                      \
        return member;                                                                 \
    }                                                                                  \
    template <class Interface>                                                         \
    void ParametersImpl<Interface>::Name(const boost::intrusive_ptr<Type>& director) { \
        boost::intrusive_ptr<Type> previous;                                           \
        {                                                                              \
            std::lock_guard<std::mutex> lock(mutex_);                                  \
            previous = std::move(member);                                              \
            member = director;                                                         \
        }                                                                              \
    }

CORVANE_SCANNER_PARAMETER(AntiMalwareEngine, CorvaneAntiMalwareEngine::IDirector, antiMalwareEngine_)
CORVANE_SCANNER_PARAMETER(AntiRootkitEngine, CorvaneAntiRootkitEngine::IDirector, antiRootkitEngine_)
CORVANE_SCANNER_PARAMETER(IgnoreList, CorvaneIgnoreList::IDirector, ignoreList_)
CORVANE_SCANNER_PARAMETER(ScannerHistory, CorvaneScannerHistory::IDirector, scannerHistory_)
CORVANE_SCANNER_PARAMETER(Halvenet, CorvaneHalvenet::IDirector, halvenet_)
CORVANE_SCANNER_PARAMETER(Quarantine, CorvaneQuarantine::IDirector, quarantine_)

#undef CORVANE_SCANNER_PARAMETER

template class ParametersImpl<IParameters>;

}  // namespace Detail
}  // namespace CorvaneScanner
