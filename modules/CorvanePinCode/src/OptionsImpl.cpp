/*
 * Applies the PIN lock's rules on top of PinStore, which holds the data. Setters check their
 * input, write to the store and raise the signal after the write succeeded; a refused write is
 * logged and thrown as StoreWriteFailed. Getters turn a store failure into an answer that keeps
 * the lock shut. CheckEntry compares a typed PIN and keeps each user's wrong-entry count, from
 * which LockOutSeconds tells the wait. For recovery mail-outs, MayMailOut comes first and merely
 * reads; RecordMailOut follows a mail-out and does the counting.
 */
#include "OptionsImpl.h"

#include "Logger/Log.h"
#include "Migration.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <utility>

namespace CorvanePinCode {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvanePinCode";

// What a setter throws, with why, when the store refuses the change: nothing of it is in effect or announced.
const char* const NotStored = "the PIN lock's settings could not be stored";

// The count at which lock-outs begin: four wrong entries in a row have no consequence, the fifth
// sets the first lock-out.
constexpr std::int64_t FreeWrongEntries = 5;
constexpr std::int64_t FirstLockOutSeconds = 30;
constexpr std::int64_t LongestLockOutSeconds = 3600;
constexpr std::int64_t MailOutIntervalSeconds = 15 * 60;
constexpr std::int64_t MailOutsPerDay = 5;
constexpr std::int64_t RecoveryLifetimeSeconds = 24 * 60 * 60;

// Drops the fraction of a second. Deadlines and mail-out times are stored in this unit, so every
// comparison with them must go through this conversion.
std::int64_t Seconds(TimeHelper::Clock::WallTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

OptionsImpl::OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals, const boost::filesystem::path& optionsFolder,
                         boost::shared_ptr<const TimeHelper::Clock> clock)
    : signals_(std::move(signals)), clock_(std::move(clock)), store_(std::make_unique<PinStore>(optionsFolder)) {
    if (store_->Unreadable()) {
        // Read as locked with a PIN nobody can confirm: a damaged or planted file must not open the lock.
        CORVANE_LOG(Component, Logger::LevelError,
                    L"The PIN store is unreadable (" << StringHelper::ToWide(store_->Problem())
                                                     << L"); the lock stays shut until root removes PinCode.db");
        return;
    }
    // Writes straight to the store and not through the setters, so values taken over here raise no
    // signals.
    MigrateOldSecurityPin(*store_, optionsFolder);
}

OptionsImpl::~OptionsImpl() = default;

bool OptionsImpl::Enabled() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        return store_->Enabled();
    } catch (const std::exception& e) {
        // The constructor has already logged an unreadable store; without this test each call of a
        // getter would log it again.
        if (!store_->Unreadable()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        // Failing to read must not look like a lock that is switched off.
        return true;
    }
}

void OptionsImpl::Enable(bool on) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    CORVANE_LOG(Component, Logger::LevelInfo, L"Save enable - " << (on ? 1 : 0));
    try {
        store_->SetEnabled(on);
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't save enable. " << StringHelper::ToWide(e.what()));
        throw CorvaneCommon::StoreWriteFailed(NotStored, e);
    }
    // Reached after a successful write alone, so a handler that reads the option back gets the new
    // value.
    signals_->enabled(on);
}

std::wstring OptionsImpl::RetrievalEmail() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        return store_->Email();
    } catch (const std::exception& e) {
        if (!store_->Unreadable()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        // The caller cannot tell this from an address that was never set.
        return std::wstring();
    }
}

bool OptionsImpl::IsValidAddress(const std::wstring& address) {
    // "a@b" passes, "a@@b" and "ab" do not. This is a plausibility check, not a parse: "@" alone
    // passes too.
    return address.empty() ||
           (address.size() <= MaximumAddressLength && std::count(address.begin(), address.end(), L'@') == 1);
}

void OptionsImpl::RetrievalEmail(const std::wstring& address) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    // A refused address leaves the stored one in place and returns normally: the caller sees
    // neither an exception nor a signal. An empty address is accepted and clears the stored one.
    if (!IsValidAddress(address)) {
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"Retrieval email refused: longer than 254 characters or not exactly one \"@\"");
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"Save retrieval email. Set = " << (address.empty() ? 0 : 1));
    try {
        store_->SetEmail(address);
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't save retrieval email. " << StringHelper::ToWide(e.what()));
        throw CorvaneCommon::StoreWriteFailed(NotStored, e);
    }
    signals_->retrievalEmailChanged(address);
}

// The store keeps a hash, from which the text cannot be given back, so the answer is empty whether
// or not a PIN is set.
std::wstring OptionsImpl::CurrentPinCode() { return std::wstring(); }

void OptionsImpl::SetPin(const std::wstring& pin) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    // Counts wchar_t units: 64 pass, 65 are refused with a log entry and no exception.
    if (pin.size() > MaximumPinLength) {
        CORVANE_LOG(Component, Logger::LevelWarning, L"PIN refused: longer than 64 characters");
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"Save pin code. Set = " << (pin.empty() ? 0 : 1));
    try {
        // An empty text removes the PIN by storing an empty optional. Hashing happens inside the
        // try block, so a failure to get a salt reaches the caller as StoreWriteFailed as well.
        store_->SetPin(pin.empty() ? std::optional<PinHash>() : PinHash::Make(pin));
        // Setting a PIN also completes the set-up; removing one leaves that flag as it was.
        if (!pin.empty()) store_->SetSetupCompleted(true);
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't save pin code. " << StringHelper::ToWide(e.what()));
        throw CorvaneCommon::StoreWriteFailed(NotStored, e);
    }
    // The signal tells that the PIN changed, with an empty text in place of the PIN.
    signals_->securityPinChanged(std::wstring());
}

bool OptionsImpl::PinCodeExists() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        return store_->Pin().has_value();
    } catch (const std::exception& e) {
        if (!store_->Unreadable()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        // Answering false would present a locked store as one without a PIN.
        return true;
    }
}

void OptionsImpl::PinSetupCompleted(bool completed) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    CORVANE_LOG(Component, Logger::LevelInfo, L"Save pin setup completed - " << (completed ? 1 : 0));
    try {
        store_->SetSetupCompleted(completed);
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't save pin setup completed. " << StringHelper::ToWide(e.what()));
        throw CorvaneCommon::StoreWriteFailed(NotStored, e);
    }
}

bool OptionsImpl::PinSetupCompleted() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        return store_->SetupCompleted();
    } catch (const std::exception& e) {
        if (!store_->Unreadable()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        return false;
    }
}

// Works in a fixed order: no PIN, then lock-out, then the PIN, then the recovery PIN, then the
// user's count. The mutex is held throughout, hashing included, so two entries made at once cannot
// both start from the same count.
OptionsImpl::Entry OptionsImpl::CheckEntry(std::uint32_t uid, const std::wstring& pin) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        const std::optional<PinHash> stored = store_->Pin();
        if (!stored) return Entry::NoPin;
        const std::int64_t now = Seconds(clock_->Now());
        PinStore::Entries entries = store_->ReadEntries(uid);
        // Ends before any hashing, so an entry during a lock-out is neither compared nor counted
        // and does not lengthen the wait, even when it is right. At the exact second of the
        // deadline entries are checked again.
        if (entries.lockedUntil > now) {
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"PIN entry refused after too many wrong entries. Uid = " << uid << L" Seconds left = "
                                                                                  << entries.lockedUntil - now);
            return Entry::Refused;
        }
        bool right = false;
        // An overlong text is not hashed or tried against the recovery PIN, but it still adds to
        // the count below.
        if (pin.size() > MaximumPinLength) {
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"PIN entry longer than 64 characters counted as wrong. Uid = " << uid);
        } else if (stored->Matches(pin)) {
            right = true;
        } else {
            std::int64_t expires = 0;
            // Tried after the PIN itself has failed to match, so a wrong entry costs a second hash
            // while a recovery PIN is pending.
            const std::optional<PinHash> recovery = store_->Recovery(expires);
            if (recovery && expires > now && recovery->Matches(pin)) {
                // The first session confirmed with the mailed PIN makes it the PIN; until then the old one worked.
                store_->SetPin(*recovery);
                CORVANE_LOG(Component, Logger::LevelInfo, L"The recovery PIN became the PIN. Uid = " << uid);
                signals_->securityPinChanged(std::wstring());
                right = true;
            }
        }
        if (right) {
            // Skips the write when there is nothing to clear, which is the case for a right entry
            // with no wrong ones before it.
            if (entries.failures != 0 || entries.lockedUntil != 0) store_->WriteEntries(uid, PinStore::Entries());
            return Entry::Right;
        }
        // The count outlives a lock-out: after the first 30 s have passed, one more wrong entry
        // makes it six and locks for 60 s.
        ++entries.failures;
        if (entries.failures >= FreeWrongEntries) {
            // Five failures give 30 << 0 = 30 s, eight give 30 << 3 = 240 s, twelve give 30 << 7 =
            // 3840 s, cut to 3600. The limit of 7 keeps the shift in range however high the count
            // grows.
            const std::int64_t doublings = std::min<std::int64_t>(entries.failures - FreeWrongEntries, 7);
            entries.lockedUntil = now + std::min(FirstLockOutSeconds << doublings, LongestLockOutSeconds);
        }
        store_->WriteEntries(uid, entries);
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"Wrong PIN entered. Uid = " << uid << L" Wrong entries in a row = " << entries.failures);
        return Entry::Wrong;
    } catch (const std::exception& e) {
        if (!store_->Unreadable()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        // A store failure at any step above, including the write of the count, must not confirm a
        // session.
        return Entry::Wrong;
    }
}

std::uint32_t OptionsImpl::LockOutSeconds(std::uint32_t uid) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        // Without a PIN there is nothing to wait for, even if a deadline is still stored for this
        // user.
        if (!store_->Pin()) return 0;
        const PinStore::Entries entries = store_->ReadEntries(uid);
        // The current time is cut to whole seconds, which rounds the remainder up: with a deadline
        // of 130 and a clock at 100.4, the result is 30, not 29.
        const std::int64_t left = entries.lockedUntil - Seconds(clock_->Now());
        // A deadline the store holds is never more than an hour ahead unless the clock went back: what is told
        // stays within the longest lock-out.
        return left <= 0 ? 0 : static_cast<std::uint32_t>(std::min(left, LongestLockOutSeconds));
    } catch (const std::exception& e) {
        if (!store_->Unreadable()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        return 0;
    }
}

bool OptionsImpl::MayMailOut(std::wstring& address) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        if (!store_->Pin()) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"No PIN is set: no recovery PIN is sent");
            return false;
        }
        // Filled in before the limits are tested, so the caller may rely on it only when the
        // result is true.
        address = store_->Email();
        if (address.empty()) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"No retrieval email is set: no recovery PIN is sent");
            return false;
        }
        const std::int64_t now = Seconds(clock_->Now());
        const PinStore::MailOuts mailOuts = store_->ReadMailOuts();
        // With the last mail-out at 1000, a request at 1899 is refused and one at 1900 passes. A
        // last time in the future, after the clock went back, does not block.
        if (mailOuts.last != 0 && now >= mailOuts.last && now - mailOuts.last < MailOutIntervalSeconds) {
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"A recovery PIN was sent less than 15 minutes ago: no other is sent");
            return false;
        }
        // Days are counted in blocks of 86400 s from the clock's epoch, not as the last 24 hours,
        // so the allowance renews at the block's end.
        if (mailOuts.day == now / 86400 && mailOuts.count >= MailOutsPerDay) {
            CORVANE_LOG(Component, Logger::LevelWarning, L"Five recovery PINs were sent today: no other is sent");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        return false;
    }
}

bool OptionsImpl::RecordMailOut(const PinHash& recovery) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        const std::int64_t now = Seconds(clock_->Now());
        PinStore::MailOuts mailOuts = store_->ReadMailOuts();
        // A new day starts from zero: a stored count of 5 for day 100 becomes 1 when a mail-out is
        // recorded on day 101.
        if (mailOuts.day != now / 86400) {
            mailOuts.day = now / 86400;
            mailOuts.count = 0;
        }
        ++mailOuts.count;
        mailOuts.last = now;
        // The recovery PIN and the count go in together: a mail-out told as failed leaves no PIN that opens a
        // session, nor one that works uncounted.
        store_->RecordMailOut(recovery, now + RecoveryLifetimeSeconds, mailOuts);
        return true;
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        return false;
    }
}

}  // namespace Detail
}  // namespace CorvanePinCode
