/*
 * Keeps at most one shared object per type for a session and tracks which session the current
 * thread is working for. StoreObject and FindObject share a map guarded by one mutex, while a
 * CurrentSessionScope sets the per-thread pointer that getCurrentRcfSession reads.
 */
#include "RCF/RcfSession.h"

#include "CurrentSession.h"
#include "RCF/Exception.h"

#include <map>
#include <mutex>
#include <typeindex>

namespace RCF {

class RcfSession::Objects {
  public:
    std::mutex mutex;
    std::map<std::type_index, boost::shared_ptr<void>> byType;
};

RcfSession::RcfSession(const PeerCredentials& peer) : peer_(peer), objects_(std::make_unique<Objects>()) {}

RcfSession::~RcfSession() = default;

// The returned pointer does not own the object: a later StoreObject for the same type may end its
// life.
void* RcfSession::FindObject(const std::type_info& type) {
    std::lock_guard<std::mutex> lock(objects_->mutex);
    const auto found = objects_->byType.find(type);
    return found == objects_->byType.end() ? nullptr : found->second.get();
}

void RcfSession::StoreObject(const std::type_info& type, boost::shared_ptr<void> object) {
    boost::shared_ptr<void> replaced;
    {
        std::lock_guard<std::mutex> lock(objects_->mutex);
        boost::shared_ptr<void>& slot = objects_->byType[type];
        replaced.swap(slot);
        slot = std::move(object);
        // Storing null removes the entry, so byType keeps no empty pointers.
        if (!slot) objects_->byType.erase(type);
    }
    // The replaced object is destroyed outside the lock: its destructor may use the session.
}

namespace {
thread_local RcfSession* currentSession = nullptr;
}

RcfSession& getCurrentRcfSession() {
    if (!currentSession)
        throw Exception(RcfError_NoCurrentSession, "getCurrentRcfSession: this thread is not running a remote call");
    return *currentSession;
}

namespace Detail {

// Scopes may nest: previous_ is read before the new session is set, and the destructor puts it
// back.
CurrentSessionScope::CurrentSessionScope(RcfSession& session) : previous_(currentSession) { currentSession = &session; }
CurrentSessionScope::~CurrentSessionScope() { currentSession = previous_; }

}  // namespace Detail
}  // namespace RCF
