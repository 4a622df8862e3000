#pragma once

#include "PlatformRegistry/Registry.h"
#include "sqlitepp/session.h"

#include <mutex>
#include <optional>
#include <string>

namespace Platform::Registry::Detail {

// The open store. One connection; `mutex_` makes each operation (a look-up and the change that depends on it)
// whole when several threads use one store.
class StoreImpl {
  public:
    // The store of root (machine-wide, root only) or of the caller (per user).
    int Open(const boost::filesystem::path& file, bool perUser);
    bool IsOpen() const { return open_; }

    int CreateKey(const std::wstring& key);
    int OpenKey(const std::wstring& key);
    int SetValue(const std::wstring& key, const std::wstring& name, const Value& value);
    int GetValue(const std::wstring& key, const std::wstring& name, Value& value);
    int ListValues(const std::wstring& key, std::vector<std::wstring>& names);
    int DeleteValue(const std::wstring& key, const std::wstring& name);

  private:
    // The key's names joined by one "\" each (empty names dropped) and its folded form; nothing for a key
    // without names.
    struct KeyPath {
        std::wstring path;
        std::wstring folded;
    };
    static std::optional<KeyPath> Normalise(const std::wstring& key);
    // Runs the operation on the normalised key under `mutex_` while the store is open; a database failure is
    // EIO.
    template <typename Operation>
    int WithKey(const std::wstring& key, Operation operation);
    // With `mutex_` held.
    bool KeyExists(const std::wstring& folded);

    std::mutex mutex_;
    sqlitepp::session session_;
    bool open_ = false;
};

}  // namespace Platform::Registry::Detail
