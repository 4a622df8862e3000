/*
 * Carries an older PIN, its retrieval address and the switch into a PinStore. The checks run from
 * cheap to costly: the store's own state, the old file's presence, its type, owner and mode, then
 * the keys, and after those the single row is read and decrypted. A step that fails ends the run
 * before the store is touched, so its marker stays unset and a later call starts again from the
 * top.
 */
#include "Migration.h"

#include "CryptHelper/Cipher.h"
#include "FileSystemHelper/Descriptor.h"
#include "Logger/Log.h"
#include "OptionsImpl.h"
#include "PlatformHelpers/CorvaneCommon/ModuleKeys.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/exception.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

namespace CorvanePinCode {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvanePinCode";

// Overwrites the characters in place. OPENSSL_cleanse is used because a plain memset on a string
// about to be destroyed may be optimised away.
void Wipe(std::wstring& text) {
    if (!text.empty()) OPENSSL_cleanse(&text[0], text.size() * sizeof(wchar_t));
}

// Whether the old database may be read: whoever else could write it could choose the PIN.
bool Trusted(const boost::filesystem::path& file) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a FIFO under this name from
    // blocking the start. The fstat below then describes the very file that was opened.
    const FileSystemHelper::Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0) return false;
    // Mode 0644 passes; 0664 fails on the group's write bit, whoever owns the file.
    return S_ISREG(status.st_mode) && (status.st_uid == 0 || status.st_uid == ::geteuid()) &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void MigrateOldSecurityPin(PinStore& store, const boost::filesystem::path& optionsFolder) {
    try {
        // Both tests matter: a PIN already in the store must not be overwritten, and the marker
        // keeps the old PIN from coming back after the user has removed the migrated one.
        if (store.Migrated() || store.Pin()) return;
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(e.what()));
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reading old security pin");
    const boost::filesystem::path file = optionsFolder / "ParentalControl.db";
    struct stat status {};
    // lstat does not follow links, so a dangling link counts as present here and is turned down
    // below with a warning instead of passing for a missing file.
    if (::lstat(file.c_str(), &status) != 0) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"ParentalControl options database not found");
        return;
    }
    if (!Trusted(file)) {
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"ParentalControl options database is a link, no regular file, another user's or writable by "
                    L"others: not read");
        return;
    }
    const std::optional<CorvaneCommon::ModuleKeyPair> keys =
        CorvaneCommon::ModuleKeys::Read("pin_code_legacy", Component);
    if (!keys) return;

    std::wstring pinText;
    std::wstring emailText;
    bool enabled = false;
    try {
        sqlitepp::session old(file.string(), sqlitepp::open_flags::read_only | sqlitepp::open_flags::no_follow);
        sqlitepp::statement select(old);
        select << "SELECT security_pin, retrieval_email, security_pin_protection FROM parental_control_options "
                  "WHERE id = 1",
            sqlitepp::into(pinText), sqlitepp::into(emailText), sqlitepp::into(enabled);
        const bool found = select.exec();
        select.reset();
        if (!found) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"ParentalControl options database holds no options");
            return;
        }
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"ParentalControl options cannot be read: " << StringHelper::ToWide(e.what()));
        return;
    }
    std::wstring pin = CryptHelper::DecryptText(pinText, keys->key, keys->vector);
    std::wstring email = CryptHelper::DecryptText(emailText, keys->key, keys->vector);
    Wipe(pinText);
    // An empty result stands for a failed decryption. The address needs its own test for empty
    // because IsValidAddress accepts an empty one, which elsewhere means that none is set.
    if (pin.empty() || email.empty() || pin.size() > OptionsImpl::MaximumPinLength ||
        !OptionsImpl::IsValidAddress(email)) {
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"Old security pincode not migrated: the PIN or the address does not decrypt or is out of bounds");
        Wipe(pin);
        return;
    }
    try {
        // The store receives the salted hash, not the text; the plain PIN lives on in `pin` until
        // the wipe at the end, which the catch block also reaches.
        store.SetPin(PinHash::Make(pin));
        store.SetEmail(email);
        store.SetEnabled(enabled);
        store.SetMigrated();
        CORVANE_LOG(Component, Logger::LevelInfo, L"Old security pincode migration successfully completed.");
    } catch (const std::exception& e) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't store the old security pin. " << StringHelper::ToWide(e.what()));
    }
    Wipe(pin);
}

}  // namespace Detail
}  // namespace CorvanePinCode
