#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace SystemHelper {

// Maps the operating-system version to one value of an enumeration of the Windows versions the suite knows.
// A system that is not of a Windows family (this one) is OSUnknown with platform id 0.
class OSVersion {
  public:
    enum OSType : std::int32_t {
        OSUnknown = 0,
        OSWin95,
        OSWin98,
        OSWinME,
        OSWinNT35,
        OSWinNT4,
        OSWin2K,
        OSWin2KServer,
        OSWinXP,
        OSWinXP64,
        OSWin2k3,
        OSWinVista,
        OSWin2k8,
        OSWin2k8R2,
        OSWin7,
        OSWin8,
        OSWin2k12,
        OSWin2kR2,
        OSWin81,
        OSWin10,
        OSWin2016,
        OSWinNext,
    };

    // What a probe reads. platformId: 2 the NT family, 1 the 9x family, anything else neither; productType:
    // 1 workstation, 2 domain controller, 3 server (known only to the extended probe).
    struct VersionBlock {
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        std::uint32_t platformId = 0;
        std::uint8_t productType = 0;
    };
    // Fills the block; extended asks for the product type too. False when the version cannot be read.
    typedef std::function<bool(VersionBlock& block, bool extended)> Probe;

    OSVersion();
    explicit OSVersion(const Probe& probe);

    OSType Type() const { return type_; }
    std::int32_t PlatformId() const { return platformId_; }

    static std::wstring ToString(OSType type);

  private:
    typedef std::pair<std::uint32_t, std::uint32_t> Key;
    void Run(const Probe& probe, bool extended);
    static OSType Lookup(const std::map<Key, OSType>& table, const Key& key);

    std::map<Key, OSType> workstation_;
    std::map<Key, OSType> server_;
    std::map<Key, OSType> windows9x_;
    OSType type_ = OSUnknown;
    std::int32_t platformId_ = 0;
};

}  // namespace SystemHelper
