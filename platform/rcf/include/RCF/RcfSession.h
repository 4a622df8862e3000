#pragma once

#include "CorvaneCommon/Visibility.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace RCF {

// Who is at the other end of a connection, from SO_PEERCRED when the connection was accepted (for a callback
// connection: when it was handed to the callback server). Until they were read, or when they could not be, they
// name no one: no process, and the user and group id -1, which no account has; a server refuses such a peer.
struct PeerCredentials {
    static constexpr std::uint32_t NoOne = 0xFFFFFFFFu;

    std::int32_t pid = 0;
    std::uint32_t uid = NoOne;
    std::uint32_t gid = NoOne;
    bool known = false;
};

// One connection on a server: the peer's credentials and the objects the server keeps per connection (the
// kernel keeps each client's identity there). Objects are kept by type, at most one per type, and live as long
// as the session or until replaced. The session lives as long as its connection serves calls.
//
// Threads: calls on one connection run one at a time, so its session objects are normally touched by one thread
// at a time; the object store itself is guarded by the session's own lock, which is never held while a
// servant runs.
class CORVANE_VISIBLE RcfSession {
  public:
    explicit RcfSession(const PeerCredentials& peer);
    ~RcfSession();
    RcfSession(const RcfSession&) = delete;
    RcfSession& operator=(const RcfSession&) = delete;

    const PeerCredentials& getPeerCredentials() const { return peer_; }

    // The object of type T; with createIfDoesNotExist, a new default one is made when there is none.
    // Null when there is none and none was to be made.
    template <class T>
    T* getSessionObject(bool createIfDoesNotExist = false) {
        if (T* existing = static_cast<T*>(FindObject(typeid(T)))) return existing;
        if (!createIfDoesNotExist) return nullptr;
        return &createSessionObject<T>();
    }

    // Discards the object of type T the session holds, if any, and keeps a new default one.
    template <class T>
    T& createSessionObject() {
        boost::shared_ptr<T> object(new T());
        T& result = *object;
        StoreObject(typeid(T), std::move(object));
        return result;
    }

    template <class T>
    void deleteSessionObject() {
        StoreObject(typeid(T), boost::shared_ptr<void>());
    }

  private:
    void* FindObject(const std::type_info& type);
    void StoreObject(const std::type_info& type, boost::shared_ptr<void> object);

    PeerCredentials peer_;
    class Objects;
    std::unique_ptr<Objects> objects_;
};

using RcfSessionPtr = boost::shared_ptr<RcfSession>;

// The session of the call (or callback-connection hook) that the calling thread is running. Throws
// RCF::Exception (RcfError_NoCurrentSession) on any other thread.
RcfSession& getCurrentRcfSession();

}  // namespace RCF
