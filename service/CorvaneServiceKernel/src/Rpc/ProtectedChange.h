#pragma once

#include "CorvanePinCode/IDirector.h"
#include "Logger/Log.h"
#include "Modules.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <utility>

namespace CorvaneServiceKernel {
namespace Detail {

// How the server objects hold on to themselves for work that runs later or on other threads (queued changes,
// module signal handlers): by a weak reference that the work locks while it runs. The object is kept alive
// while such work runs and is not kept alive by work that never runs; work that finds it gone does nothing.

// Queues a protected change of a program's request behind the PIN lock. `function` and `method` name the request
// in the log ("PinCode::Request - <method>" now, "PinCode::Execute - <method>" when the lock runs it); both must
// be literals. `change` runs on the PIN lock's action worker with the server object; it holds its own copy of
// the request's arguments. Without a PIN module (or without a module set) the change is dropped, silently.
template <class Object, class Change>
void RequestProtectedChange(Object& object, const char* function, const wchar_t* method, Change change) {
    const boost::intrusive_ptr<CorvanePinCode::IDirector> pinCode =
        object.modules ? object.modules->PinCode() : boost::intrusive_ptr<CorvanePinCode::IDirector>();
    if (!pinCode) return;
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelDebug, L"PinCode::Request - " << method);
    const boost::weak_ptr<Object> self = object.weak_from_this();
    pinCode->Execute([self, function, method, change = std::move(change)]() {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelDebug, L"PinCode::Execute - " << method);
        if (const boost::shared_ptr<Object> alive = self.lock()) change(*alive);
    });
}

// A module signal handler that runs `handler` with the server object and the signal's arguments.
template <class Object, class Handler>
auto Relay(Object& object, Handler handler) {
    return [self = object.weak_from_this(), handler = std::move(handler)](const auto&... arguments) {
        if (const auto alive = self.lock()) handler(*alive, arguments...);
    };
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
