#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/ICleaner.h"
#include "CorvaneScanner/IScanner.h"
#include "CorvaneScanner/State.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneScanner {

// The scanner module.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The handler runs on the version-check thread each time it finds the definitions out of date.
    virtual boost::signals2::connection ConnectDefinitionsOutOfDate(const boost::function<void()>& handler) = 0;
    // Back to the first-run state: a running scan ends as reset, the state is idle, and the custom scan's options
    // and paths are cleared.
    virtual void Reset() = 0;
    // Starts the definitions version check on its own thread and returns at once: it checks at once, then every
    // hour, until the director is destroyed.
    virtual void StartVersionCheck() = 0;
    // Whether the definitions are at most 72 whole hours old. Answers true without asking the engine while the
    // last check found them up to date.
    virtual bool IsUpToDate() = 0;
    virtual boost::intrusive_ptr<IScanner> Scanner() = 0;
    virtual boost::intrusive_ptr<ICleaner> Cleaner() = 0;

    // The engine's definitions: signature count and release time as ISO basic text ("not-a-date-time" when the
    // engine has no scanner). An engine failure is logged and leaves both as they were.
    virtual void DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) = 0;
    // The state word: a running (or paused) scan or clean, else ThreatsPending while any report's threats wait,
    // else Idle.
    virtual State::Enum CurrentState() = 0;
    // The state as one user sees it: a running scan or clean as it is; otherwise ThreatsPending while a report of
    // that user's own scan waits, or, for an administrator, while the newest report of all waits; else Idle.
    virtual State::Enum CurrentStateFor(std::uint32_t user, bool administrator) {
        static_cast<void>(user);
        static_cast<void>(administrator);
        return CurrentState();
    }
    // The reports of the user's own scans whose threats wait, oldest first; none when none does (or the module
    // cannot tell).
    virtual std::vector<std::uint64_t> WaitingReportsOf(std::uint32_t user) {
        static_cast<void>(user);
        return {};
    }
};

}  // namespace CorvaneScanner
