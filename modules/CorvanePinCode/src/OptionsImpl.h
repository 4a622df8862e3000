#pragma once

#include "CorvanePinCode/IOptions.h"
#include "PinHash.h"
#include "PinStore.h"
#include "SignalsImpl.h"
#include "TimeHelper/Clock.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace CorvanePinCode {
namespace Detail {

// The lock's settings over its store (PinStore), with the checks of a typed PIN, the wrong-entry lock-out and the
// bookkeeping of recovery-PIN mail-outs, which the director uses. Every store failure is logged at 4000 and gives
// the neutral answer: a setter changes nothing and raises nothing, a getter answers as an unreadable store does
// (lock on, a PIN that nothing confirms, no address).
//
// Threads: any; one recursive lock is held for the whole of every operation, and signals are raised under it, so
// a handler may call back into the options on the raising thread.
class OptionsImpl : public IOptions {
  public:
    // What a typed PIN amounts to.
    enum class Entry { NoPin, Right, Wrong, Refused };

    static constexpr std::size_t MaximumPinLength = 64;
    static constexpr std::size_t MaximumAddressLength = 254;

    // Opens (or creates) the store in `optionsFolder` and takes an older PIN over once (see Migration).
    OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals, const boost::filesystem::path& optionsFolder,
                boost::shared_ptr<const TimeHelper::Clock> clock);
    ~OptionsImpl() override;

    bool Enabled() override;
    void Enable(bool on) override;
    std::wstring RetrievalEmail() override;
    void RetrievalEmail(const std::wstring& address) override;
    std::wstring CurrentPinCode() override;
    void SetPin(const std::wstring& pin) override;
    bool PinCodeExists() override;
    void PinSetupCompleted(bool completed) override;
    bool PinSetupCompleted() override;

    // Checks a PIN typed by user `uid` against the PIN and an unexpired recovery PIN, and keeps that user's count
    // of wrong entries: the fifth wrong entry in a row refuses the user's entries for 30 s, each further one
    // doubles that, up to an hour; a right entry clears the count. A right recovery PIN becomes the PIN
    // (SecurityPinChanged). A PIN text out of bounds is a wrong entry.
    Entry CheckEntry(std::uint32_t uid, const std::wstring& pin);
    // The whole seconds, rounded up, until user `uid`'s entries are checked again; 0 when they are (no PIN, no
    // lock-out, or a store that cannot be read, whose lock nothing opens anyway).
    std::uint32_t LockOutSeconds(std::uint32_t uid);
    // Whether a recovery PIN may be mailed now: a PIN and an address are stored and the limits (one mail-out per
    // 15 minutes, five per day) allow it; `address` is the stored address then.
    bool MayMailOut(std::wstring& address);
    // Keeps a recovery PIN that the service confirmed having mailed, for 24 hours, and counts the mail-out; false
    // when the store failed.
    bool RecordMailOut(const PinHash& recovery);

    static bool IsValidAddress(const std::wstring& address);

  private:
    boost::recursive_mutex mutex_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    std::unique_ptr<PinStore> store_;
};

}  // namespace Detail
}  // namespace CorvanePinCode
