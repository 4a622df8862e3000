#pragma once

#include "RecordedState/StateFile.h"

#include <boost/thread/mutex.hpp>

#include <functional>
#include <string>

namespace RecordedState {

// An on/off setting of a stand-in module, kept under one key of its state document so that it survives a restart
// of the service.
//
// Threads: any thread may call. `mutex_` makes each read-change-announce step whole, so changes are announced in
// the order they were stored; the announcement runs with it held.
class RecordedSwitch {
  public:
    // `initial` is the value while none is stored.
    RecordedSwitch(std::wstring component, const std::string& fileName, std::string key, bool initial);

    // The stored value; `initial` when none is stored, and when the document cannot be read (logged).
    bool Value() const;

    // Stores the value and, when it differs from the value before, runs `changed` with it. A value that cannot be
    // stored is logged and changes nothing: `changed` does not run, and CorvaneCommon::StoreWriteFailed ("the switch
    // could not be stored: " and the reason) tells whoever asked.
    void Set(bool value, const std::function<void(bool)>& changed);

  private:
    bool ValueIn(const nlohmann::json& document) const;

    const std::wstring component_;
    const StateFile state_;
    const std::string key_;
    const bool initial_;
    boost::mutex mutex_;
};

}  // namespace RecordedState
