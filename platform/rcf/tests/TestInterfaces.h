/*
 * Declares a service interface, a signal interface and the types they carry, for exercising remote
 * calls through RCF. The methods of ITest range from no arguments to eight, with and without a
 * result, and pass values, const references and references to be filled in. Method numbers are
 * distinct within each interface, also where a name is used twice, as with QueryItem and Label.
 */
#pragma once

#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RcfTest {

struct Status {
    // The fixed underlying type keeps the enum four bytes wide and lets it hold a received number
    // other than 0 or 1.
    enum Enum : std::int32_t { Idle = 0, Busy = 1 };
};

// A new field has to go into both serialize and the comparison, or a round trip loses it or hides
// the loss.
struct Item {
    std::wstring path;
    std::uint64_t size = 0;
    Status::Enum status = Status::Idle;
    double progress = 0;

    // clang-format off
    void serialize(SF::Archive& ar) { ar & path & size & status & progress; }
    // clang-format on
    bool operator==(const Item& other) const {
        // Progress is compared exactly, so an Item whose progress is NaN is not even equal to
        // itself.
        return path == other.path && size == other.size && status == other.status && progress == other.progress;
    }
};

// Has no members but data: its serialize is a free function in this namespace, unlike Item's.
struct PeerInfo {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
};

// clang-format off
inline void serialize(SF::Archive& ar, PeerInfo& peer) { ar & peer.pid & peer.uid & peer.gid; }
// clang-format on

RCF_BEGIN(ITest, "ITest")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R2(1, std::int32_t, Add, std::int32_t, std::int32_t)
RCF_METHOD_R1(2, std::wstring, Echo, const std::wstring&)
RCF_METHOD_V3(3, QueryItems, std::uint64_t, std::uint64_t, std::vector<Item>&)
RCF_METHOD_R2(4, bool, QueryItem, std::int32_t, Item&)
RCF_METHOD_R2(5, bool, QueryItem, std::int32_t, std::wstring&)
RCF_METHOD_V1(6, Label, const std::wstring&)
RCF_METHOD_R0(7, std::wstring, Label)
RCF_METHOD_V1(8, Record, std::int32_t)
RCF_METHOD_R0(9, std::vector<std::int32_t>, Recorded)
RCF_METHOD_R3(10, std::int64_t, Sum3, std::int32_t, std::int32_t, std::int32_t)
RCF_METHOD_V0(11, Block)
RCF_METHOD_R0(12, PeerInfo, Peer)
RCF_METHOD_R0(13, std::uint32_t, ConnectionNumber)
RCF_METHOD_V1(14, Throw, std::int32_t)
RCF_METHOD_R8(15, std::string, Join8, bool, std::int8_t, std::uint16_t, std::int32_t, std::uint64_t, double,
              const std::string&, Status::Enum)
RCF_END(ITest)

RCF_BEGIN(ITestSignal, "ITestSignal")
RCF_METHOD_V1(0, Event, std::int32_t)
RCF_METHOD_V1(1, Payload, const std::string&)
RCF_END(ITestSignal)

// The same remote interface as a newer client knows it: one method the service does not have.
RCF_BEGIN(ITestNewer, "ITest")
RCF_METHOD_R2(1, std::int32_t, Add, std::int32_t, std::int32_t)
RCF_METHOD_R0(150, std::int32_t, Missing)
RCF_END(ITestNewer)

}  // namespace RcfTest
