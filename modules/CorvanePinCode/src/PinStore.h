#pragma once

#include "PinHash.h"
#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace CorvanePinCode {
namespace Detail {

// `Options/PinCode.db`: the lock's settings in one row of `pin_code_options`, and each user's wrong entries in
// `pin_code_entries`. The file is the service's alone: created with mode 0600, and used only when it is a regular
// file of the service's user that no one else may read or write. A file that exists but cannot be used so is
// unreadable: the lock then counts as on, with a PIN that nothing confirms, until root removes the file.
//
// Every operation throws (sqlitepp::exception, std::runtime_error) when the store cannot do it, an unreadable
// store above all; the options log and absorb that. Values are bound, never placed in the SQL text.
// Threads: one caller at a time (the options' lock).
class PinStore {
  public:
    // Wrong entries and lock-out of one user; times in whole seconds since 1970.
    struct Entries {
        std::int64_t failures = 0;
        std::int64_t lockedUntil = 0;
    };
    // Mail-outs of a recovery PIN that the service confirmed.
    struct MailOuts {
        std::int64_t last = 0;  // seconds since 1970
        std::int64_t day = 0;   // days since 1970 (UTC) that `count` belongs to
        std::int64_t count = 0;
    };

    // Opens the store in `optionsFolder` (made when missing), creating the file when there is none.
    explicit PinStore(const boost::filesystem::path& optionsFolder);
    ~PinStore();
    PinStore(const PinStore&) = delete;
    PinStore& operator=(const PinStore&) = delete;

    bool Unreadable() const { return !problem_.empty(); }
    // Why the store is unreadable (no value, no path); empty when it is usable.
    const std::string& Problem() const { return problem_; }

    bool Enabled();
    void SetEnabled(bool on);
    std::wstring Email();
    void SetEmail(const std::wstring& address);
    bool SetupCompleted();
    void SetSetupCompleted(bool completed);
    std::optional<PinHash> Pin();
    // Also drops a recovery PIN: it stood for the PIN it replaces.
    void SetPin(const std::optional<PinHash>& pin);
    // The recovery PIN and when it ends (seconds since 1970).
    std::optional<PinHash> Recovery(std::int64_t& expires);
    MailOuts ReadMailOuts();
    // A confirmed mail-out: the recovery PIN, when it ends and the mail-outs counted with it, in one statement, so a
    // store that refuses part of it keeps none of it (no recovery PIN of a mail-out told as failed).
    void RecordMailOut(const PinHash& recovery, std::int64_t expires, const MailOuts& mailOuts);
    bool Migrated();
    void SetMigrated();
    Entries ReadEntries(std::uint32_t uid);
    void WriteEntries(std::uint32_t uid, const Entries& entries);

  private:
    void Require();
    // The setting of the table's row `Row` (CorvanePinCode/Settings.h) in its column: no row, or no value in a
    // column added for a later setting, reads as the setting's first value.
    template <class Row>
    typename Row::Value ReadSetting();
    template <class Row>
    void WriteSetting(const typename Row::Value& value);
    std::optional<PinHash> ReadHash(const char* select);

    std::string problem_;
    sqlitepp::session session_;
};

}  // namespace Detail
}  // namespace CorvanePinCode
