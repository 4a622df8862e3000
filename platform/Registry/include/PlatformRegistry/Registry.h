#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The machine-wide registry values the suite keeps where it used the system registry: one SQLite file in the data
// folder ("Registry.db"), root's own, mode 0600. Keys are paths of names separated by "\", compared without
// regard to the case of ASCII letters ("services" and "Services" name one key, as the system registry compares
// them); value names are compared the same way. A value keeps its type and its bytes exactly as written.
//
// Only root may use the store: it holds settings that decide what is scanned. Every operation answers 0 or an
// errno value; nothing throws.
namespace Platform::Registry {

// The value types the suite writes, with the system registry's numbers.
enum class ValueType : std::uint32_t {
    String = 1,       // REG_SZ: UTF-16LE with its terminating NUL
    Binary = 3,       // REG_BINARY
    Dword = 4,        // REG_DWORD: 4 bytes, little-endian
    MultiString = 7,  // REG_MULTI_SZ: each text with its NUL, then one more NUL; an empty list is one NUL
};

struct Value {
    ValueType type = ValueType::Binary;
    std::vector<std::uint8_t> data;

    static Value String(const std::wstring& text);
    static Value Dword(std::uint32_t number);
    static Value MultiString(const std::vector<std::wstring>& texts);
    static Value Binary(std::vector<std::uint8_t> bytes);

    // The texts of a String or MultiString value (a String gives one), read up to the NULs; an odd byte at the
    // end is dropped.
    std::vector<std::wstring> Texts() const;
};

namespace Detail {
class StoreImpl;
}

class Store {
  public:
    // "Registry.db" in the suite's data folder.
    static boost::filesystem::path DefaultPath();

    // Opens the store at the path, creating it (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600) when missing, and its
    // folder with all missing parents. 0, or: EACCES when the caller is not root; ELOOP when the file is a link;
    // EINVAL when it is no regular file; EPERM when it belongs to another user or others may write it; EIO when
    // it is no store; any errno the system gives. The store is then not open and every operation answers
    // EBADF.
    int Open(const boost::filesystem::path& file = DefaultPath());
    bool IsOpen() const;

    // The per-user values (what HKEY_CURRENT_USER held): "Registry.db" in "$XDG_CONFIG_HOME/Tallomir/Corvane 11"
    // ("~/.config" when the variable is unset or not absolute); empty when no home is known.
    static boost::filesystem::path UserPath();
    // Opens the calling user's store as Open does, for any user: created 0600 in a folder created 0700; EPERM when
    // the file belongs to another user or others may write it; ENOENT for an empty path.
    int OpenUser(const boost::filesystem::path& file = UserPath());

    // Creates the key and every missing key above it; an existing key is opened as it is.
    int CreateKey(const std::wstring& key);
    // 0 when the key exists, ENOENT when it does not.
    int OpenKey(const std::wstring& key);
    // Sets the value of an existing key (ENOENT for a missing key), replacing a value of that name whatever its
    // type.
    int SetValue(const std::wstring& key, const std::wstring& name, const Value& value);
    // ENOENT when the key or the value does not exist.
    int GetValue(const std::wstring& key, const std::wstring& name, Value& value);
    // The names of the key's values as they were first written, in the order they were first written.
    int ListValues(const std::wstring& key, std::vector<std::wstring>& names);
    // ENOENT when the key or the value does not exist.
    int DeleteValue(const std::wstring& key, const std::wstring& name);

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

  private:
    std::unique_ptr<Detail::StoreImpl> impl_;
};

}  // namespace Platform::Registry
