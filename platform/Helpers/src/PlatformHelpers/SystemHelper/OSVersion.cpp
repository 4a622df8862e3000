#include "PlatformHelpers/SystemHelper/OSVersion.h"

#include "PlatformSystem/System.h"

namespace SystemHelper {

namespace {

constexpr std::uint32_t FamilyNt = 2;
constexpr std::uint32_t Family9x = 1;

bool ProbeRunningSystem(OSVersion::VersionBlock& block, bool /*extended*/) {
    Platform::System::VersionInfo info;
    if (!Platform::System::ProbeVersion(info)) return false;
    block.major = info.major;
    block.minor = info.minor;
    block.platformId = info.platformId;
    block.productType = info.productType;
    return true;
}

}  // namespace

OSVersion::OSVersion() : OSVersion(Probe(ProbeRunningSystem)) {}

OSVersion::OSVersion(const Probe& probe)
    : workstation_{{{3, 51}, OSWinNT35}, {{4, 0}, OSWinNT4}, {{5, 0}, OSWin2K}, {{5, 1}, OSWinXP}, {{5, 2}, OSWinXP64},
                   {{6, 0}, OSWinVista}, {{6, 1}, OSWin7},   {{6, 2}, OSWin8},  {{6, 3}, OSWin81}, {{10, 0}, OSWin10}},
      server_{{{5, 0}, OSWin2KServer}, {{5, 2}, OSWin2k3},  {{6, 0}, OSWin2k8},  {{6, 1}, OSWin2k8R2},
              {{6, 2}, OSWin2k12},     {{6, 3}, OSWin2kR2}, {{10, 0}, OSWin2016}},
      windows9x_{{{4, 0}, OSWin95}, {{4, 10}, OSWin98}, {{4, 90}, OSWinME}} {
    Run(probe, false);
    // Only the extended read tells a server from a workstation, and only newer systems offer it.
    if (type_ >= 6) Run(probe, true);
}

void OSVersion::Run(const Probe& probe, bool extended) {
    VersionBlock block;
    if (!probe(block, extended)) return;
    const Key key(block.major, block.minor);
    if (block.platformId == FamilyNt) {
        platformId_ = 1;
        const bool server = block.productType == 2 || block.productType == 3;
        type_ = Lookup(server ? server_ : workstation_, key);
    } else if (block.platformId == Family9x) {
        platformId_ = 2;
        type_ = Lookup(windows9x_, key);
    } else {
        platformId_ = 0;
    }
}

OSVersion::OSType OSVersion::Lookup(const std::map<Key, OSType>& table, const Key& key) {
    const auto found = table.find(key);
    if (found != table.end()) return found->second;
    if (!table.empty() && key > table.rbegin()->first) return OSWinNext;
    return OSUnknown;
}

std::wstring OSVersion::ToString(OSType type) {
    static const wchar_t* const texts[] = {
        L"OSUnknown", L"OSWin95",       L"OSWin98",   L"OSWinME",   L"OSWinNT35", L"OSWinNT4",
        L"OSWin2K",   L"OSWin2KServer", L"OSWinXP",   L"OSWinXP64", L"OSWin2k3",  L"OSWinVista",
        L"OSWin2k8",  L"OSWin2k8R2",    L"OSWin7",    L"OSWin8",    L"OSWin2k12", L"OSWin2kR2",
        L"OSWin8.1",  L"OSWin10",       L"OSWin2016", L"OSWinNext",
    };
    if (type < 0 || type > OSWinNext) return L"OSUnknown";
    return texts[type];
}

}  // namespace SystemHelper
