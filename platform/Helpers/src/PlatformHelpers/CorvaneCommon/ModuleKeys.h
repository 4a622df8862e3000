#pragma once

#include <boost/filesystem/path.hpp>

#include <array>
#include <optional>
#include <string>

namespace CorvaneCommon {

// One cipher key and its initialisation vector that must equal a peer's (a module outside the suite, or a web
// service), 16 bytes each. The bytes are wiped when the pair goes: holders keep a pair only while they use it.
struct ModuleKeyPair {
    ModuleKeyPair() = default;
    ModuleKeyPair(const ModuleKeyPair&) = default;
    ModuleKeyPair& operator=(const ModuleKeyPair&) = default;
    ~ModuleKeyPair();

    std::array<unsigned char, 16> key{};
    std::array<unsigned char, 16> vector{};
};

// The pairs of `Options/ModuleKeys.json` in the data folder: a JSON object whose members are named by pair
// ("pin_code_legacy", ...) and hold "key" and "vector", 32 hexadecimal digits each. The values equal a peer's and
// so cannot be constants of the suite; they are settings of the installation.
//
// The file is read at every call and used only when it is a regular file (not a link) of root or the process's
// user that no one else may read or write, of at most 64 KiB. A missing or refused file, or a pair that is absent
// or malformed, gives no pair and one level-2000 line under `component` for each pair name per process; the
// feature that needs the pair is then skipped. No line carries a key text. Thread-safe.
class ModuleKeys {
  public:
    static boost::filesystem::path Path();
    static std::optional<ModuleKeyPair> Read(const std::string& name, const wchar_t* component);
    // As Read, from another file.
    static std::optional<ModuleKeyPair> ReadFrom(const boost::filesystem::path& file, const std::string& name,
                                                 const wchar_t* component);
    // Lets the next refusal of every name be logged again.
    static void ResetLogForTesting();
};

}  // namespace CorvaneCommon
