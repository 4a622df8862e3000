#pragma once

#include "CorvanePinCode/IDirector.h"
#include "Logger/Log.h"
#include "Modules.h"
#include "Rpc/CallerIdentity.h"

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

// What a protected change writes to the log besides its own lines: nothing at all (the caller writes lines of its
// own), or the request line "PinCode::Request - <method><request detail>" now and the execute line
// "PinCode::Execute - <method><execute detail>" when the lock runs it. The details are made from the change's
// copied arguments; an empty detail leaves its line plain.
class ProtectedChangeLog {
  public:
    static ProtectedChangeLog NoLines() { return ProtectedChangeLog(false, std::wstring(), std::wstring()); }
    static ProtectedChangeLog Lines(std::wstring requestDetail = std::wstring(),
                                    std::wstring executeDetail = std::wstring()) {
        return ProtectedChangeLog(true, std::move(requestDetail), std::move(executeDetail));
    }

    // The same lines, but nothing logged either when the change is dropped for want of a PIN lock: for a change
    // that is dropped by design in a build without one.
    ProtectedChangeLog SilentWhenDropped() && {
        silentWhenDropped_ = true;
        return std::move(*this);
    }

    bool Written() const { return written_; }
    bool LogsDrop() const { return !silentWhenDropped_; }
    const std::wstring& RequestDetail() const { return requestDetail_; }
    const std::wstring& ExecuteDetail() const { return executeDetail_; }

  private:
    ProtectedChangeLog(bool written, std::wstring requestDetail, std::wstring executeDetail)
        : written_(written), requestDetail_(std::move(requestDetail)), executeDetail_(std::move(executeDetail)) {}

    bool written_;
    bool silentWhenDropped_ = false;
    std::wstring requestDetail_;
    std::wstring executeDetail_;
};

// Queues a protected change of a program's request behind the PIN lock, for the user of the program whose call
// the thread serves (taken now: the change runs later, on the lock's worker). `function` and `method` name the
// request in the log (`log` says which lines and with which details); both must be literals. `change` runs on the
// PIN lock's action worker with the server object; it holds its own copy of the request's arguments. A change of
// the lock's own settings (`lockSetting`) needs the requester's confirmed PIN session whenever a PIN is stored,
// even while the lock is off. Without a PIN module (or without a module set) the change is dropped. A change the
// lock cannot queue is refused with RcfError_Busy (RefuseBusy).
template <class Object, class Change>
void QueueProtectedChange(Object& object, const char* function, const wchar_t* method, ProtectedChangeLog log,
                          bool lockSetting, Change change) {
    const boost::intrusive_ptr<CorvanePinCode::IDirector> pinCode =
        object.modules ? object.modules->PinCode() : boost::intrusive_ptr<CorvanePinCode::IDirector>();
    if (!pinCode) return;
    RequireServiceRoom(function, method);
    if (log.Written())
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelDebug,
                             L"PinCode::Request - " << method << log.RequestDetail());
    const boost::weak_ptr<Object> self = object.weak_from_this();
    const bool queued =
        pinCode->ExecuteFor(RequesterUid(), lockSetting, method,
                            [self, function, method, log = std::move(log), change = std::move(change)]() {
                                if (log.Written())
                                    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelDebug,
                                                         L"PinCode::Execute - " << method << log.ExecuteDetail());
                                if (const boost::shared_ptr<Object> alive = self.lock()) change(*alive);
                            });
    if (!queued) RefuseBusy(function);
}

// A protected change of any setting but the lock's own. Without a PIN lock the change is dropped, and the caller is
// told nothing (that is the rule); so that it does not vanish without a trace either, the drop is logged at 3000,
// once per call, unless `log` is silent when dropped.
template <class Object, class Change>
void RequestProtectedChange(Object& object, const char* function, const wchar_t* method, ProtectedChangeLog log,
                            Change change) {
    if (!(object.modules && object.modules->PinCode())) {
        if (log.LogsDrop())
            CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelWarning,
                                 L"PinCode module missing: change dropped - " << method);
        return;
    }
    QueueProtectedChange(object, function, method, std::move(log), false, std::move(change));
}

// A change of the lock's own settings (its switch, the PIN, the address) or one that clears them (the reset).
template <class Object, class Change>
void RequestLockSettingChange(Object& object, const char* function, const wchar_t* method, Change change) {
    QueueProtectedChange(object, function, method, ProtectedChangeLog::Lines(), true, std::move(change));
}

// The plain form: the request and execute lines without details.
template <class Object, class Change>
void RequestProtectedChange(Object& object, const char* function, const wchar_t* method, Change change) {
    RequestProtectedChange(object, function, method, ProtectedChangeLog::Lines(), std::move(change));
}

// The rule word PinConfirmed of a direct change: while a PIN is stored, only a caller who confirmed it in its
// session may make the change; anyone else is refused (error 13, RefuseCaller's line naming `method`). Without the
// PIN lock, or while no PIN is stored, nothing holds the change back.
template <class Object>
void RequirePinConfirmed(Object& object, const char* method) {
    const boost::intrusive_ptr<CorvanePinCode::IDirector> pinCode =
        object.modules ? object.modules->PinCode() : boost::intrusive_ptr<CorvanePinCode::IDirector>();
    if (!pinCode || pinCode->PinConfirmedFor(RequesterUid())) return;
    RefuseCaller(method, CurrentCaller(), L"a PIN is set and the caller has not confirmed it in the last 120 seconds");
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
