#include "CorvaneDesktop/NetworkProtection/RuleTexts.h"

#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "PathHelper/PlainPath.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>

namespace CorvaneDesktop {

namespace {

constexpr std::uint32_t LargestPort = 65535;

std::wstring WithoutBlanks(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L' '), text.end());
    return text;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    boost::algorithm::split(pieces, text, [separator](wchar_t c) { return c == separator; });
    return pieces;
}

// A port: decimal digits only, 1 to 65535.
bool ReadPort(const std::wstring& text, std::uint32_t& port) {
    if (text.empty()) return false;
    std::uint32_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        // Leading zeros aside, a sixth digit is past the largest port already.
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - L'0'), LargestPort + 1);
    }
    if (value < 1 || value > LargestPort) return false;
    port = value;
    return true;
}

}  // namespace

PortListProblem ReadPortRanges(const std::wstring& text, std::vector<CorvaneServiceKernel::PortRange>& ranges) {
    const std::wstring compact = WithoutBlanks(text);
    if (compact.empty()) return PortListProblem::Invalid;
    for (const std::wstring& piece : Split(compact, L',')) {
        const std::vector<std::wstring> parts = Split(piece, L'-');
        if (parts.size() > 2) return PortListProblem::Invalid;
        CorvaneServiceKernel::PortRange range;
        if (!ReadPort(parts.front(), range.MinValue) || !ReadPort(parts.back(), range.MaxValue))
            return PortListProblem::Invalid;
        if (range.MinValue > range.MaxValue) return PortListProblem::Reversed;
        ranges.push_back(range);
    }
    return PortListProblem::None;
}

bool ParsePortRanges(const std::wstring& text, std::vector<CorvaneServiceKernel::PortRange>& ranges) {
    return ReadPortRanges(text, ranges) == PortListProblem::None;
}

std::wstring FormatPortRanges(const std::vector<CorvaneServiceKernel::PortRange>& ranges) {
    std::wstring text;
    for (const CorvaneServiceKernel::PortRange& range : ranges) {
        if (!text.empty()) text += L",";
        text += std::to_wstring(range.MinValue);
        if (range.MinValue < range.MaxValue) text += L"-" + std::to_wstring(range.MaxValue);
    }
    return text;
}

bool ParseAddressList(const std::wstring& text, std::vector<CorvaneServiceKernel::Network>& networks) {
    const std::wstring compact = WithoutBlanks(text);
    if (compact.empty()) return false;
    for (const std::wstring& piece : Split(compact, L',')) {
        const std::string address = StringHelper::ToNarrow(piece);
        if (!Presenter::IsValidIpAddress(address)) return false;
        networks.push_back(CorvaneServiceKernel::Network{address});
    }
    return true;
}

namespace {

bool PortRangesMeet(const std::vector<CorvaneServiceKernel::PortRange>& a,
                    const std::vector<CorvaneServiceKernel::PortRange>& b) {
    if (a.empty() || b.empty()) return true;
    for (const CorvaneServiceKernel::PortRange& x : a)
        for (const CorvaneServiceKernel::PortRange& y : b)
            if (x.MinValue <= y.MaxValue && y.MinValue <= x.MaxValue) return true;
    return false;
}

bool NetworksMeet(const std::vector<CorvaneServiceKernel::Network>& a,
                  const std::vector<CorvaneServiceKernel::Network>& b) {
    if (a.empty() || b.empty()) return true;
    for (const CorvaneServiceKernel::Network& x : a)
        for (const CorvaneServiceKernel::Network& y : b)
            if (x.Ip == y.Ip) return true;
    return false;
}

std::vector<CorvaneServiceKernel::Network> LocalNetworkOf(const CorvaneServiceKernel::Network& network) {
    if (network.Ip.empty()) return {};
    return {network};
}

}  // namespace

bool RulesMeet(const CorvaneServiceKernel::Rule& a, const CorvaneServiceKernel::Rule& b) {
    return PathHelper::PlainPath(a.Process.Path) == PathHelper::PlainPath(b.Process.Path) &&
           (a.Protocol == 0 || b.Protocol == 0 || a.Protocol == b.Protocol) &&
           (static_cast<std::int32_t>(a.Direction) & static_cast<std::int32_t>(b.Direction)) != 0 &&
           (static_cast<std::int32_t>(a.IpVersion) & static_cast<std::int32_t>(b.IpVersion)) != 0 &&
           NetworksMeet(LocalNetworkOf(a.LocalNetwork), LocalNetworkOf(b.LocalNetwork)) &&
           PortRangesMeet(a.LocalPorts, b.LocalPorts) && NetworksMeet(a.RemoteNetworks, b.RemoteNetworks) &&
           PortRangesMeet(a.RemotePorts, b.RemotePorts);
}

std::wstring DirectionText(std::int32_t direction) {
    switch (direction) {
        case 1:
            return Presenter::Translate("Inbound");
        case 2:
            return Presenter::Translate("Outbound");
        default:
            return Presenter::Translate("Both");
    }
}

namespace {

// One side of a rule in words, empty when it names no address and no port.
std::wstring SideText(const char* side, const std::vector<CorvaneServiceKernel::Network>& networks,
                      const std::vector<CorvaneServiceKernel::PortRange>& ports) {
    std::wstring addresses;
    for (const CorvaneServiceKernel::Network& network : networks)
        if (!network.Ip.empty()) addresses += (addresses.empty() ? L"" : L", ") + StringHelper::ToWide(network.Ip);
    if (addresses.empty() && ports.empty()) return std::wstring();
    std::wstring text = Presenter::Translate(side);
    if (!addresses.empty()) text += L" " + addresses;
    if (!ports.empty())
        text += (addresses.empty() ? L" " : L", ") + Presenter::Translate("port") + L" " + FormatPortRanges(ports);
    return text;
}

}  // namespace

std::wstring WhereText(const CorvaneServiceKernel::Rule& rule) {
    const std::wstring remote = SideText("Remote", rule.RemoteNetworks, rule.RemotePorts);
    const std::wstring local = SideText("Local", {rule.LocalNetwork}, rule.LocalPorts);
    if (remote.empty() && local.empty()) return Presenter::Translate("Any address and port");
    return remote + (remote.empty() || local.empty() ? L"" : L"; ") + local;
}

}  // namespace CorvaneDesktop
