// The adapters the engine reports from its own thread, in this program's own network namespace.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/Wait.h"
#include "FirewallTestSupport.h"
#include "VendorSdk/Firewall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace FirewallTests {
namespace {

using CorvaneTestSupport::PeerNamespace;
using Entries = std::vector<std::string>;

// Whether `first` comes in the entries with "adapters" right after it.
bool ReportedWithChange(const Entries& entries, const std::string& first) {
    for (std::size_t index = 0; index + 1 < entries.size(); ++index)
        if (entries[index] == first && entries[index + 1] == "adapters") return true;
    return false;
}

class AdapterTest : public ::testing::Test {
  protected:
    void SetUp() override { CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE(); }
};

TEST_F(AdapterTest, EveryAdapterIsReportedAsCreatedThenAdaptersChangeOnce) {
    PeerNamespace peer;
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    TestCore core;
    ASSERT_TRUE(core.Journal().WaitFor(
        [](const Entries& entries) { return !entries.empty() && entries.back() == "adapters"; }, 10000));
    EXPECT_EQ(core.Journal().Entries(), (Entries{"created lo", "created corvane-veth0", "adapters"}));

    // What the adapters tell of themselves, read from the engine's list under its lock.
    FwCore_LockAdapters(core.Handle());
    const void* list = FwCore_getAdapterList(core.Handle());
    ASSERT_EQ(FwIContainer_FwIAdapter_GetCount(list), 2);
    std::vector<std::pair<std::u16string, std::u16string>> described;
    for (int32_t index = 0; index < 2; ++index) {
        const void* adapter = FwIContainer_FwIAdapter_Get(list, index);
        char16_t friendly[64] = {};
        char16_t description[64] = {};
        int32_t length = 64;
        ASSERT_EQ(FwIAdapter_getFriendlyName(adapter, friendly, &length), 1);
        length = 64;
        ASSERT_EQ(FwIAdapter_getDescription(adapter, description, &length), 1);
        described.emplace_back(friendly, description);
    }
    FwCore_UnlockAdapters(core.Handle());
    EXPECT_EQ(described, (std::vector<std::pair<std::u16string, std::u16string>>{{u"lo", u"loopback"},
                                                                                 {u"corvane-veth0", u"veth"}}));
}

TEST_F(AdapterTest, AddingAndRemovingAnAdapterIsReportedEachFollowedByAdaptersChanged) {
    TestCore core;
    ASSERT_TRUE(core.Journal().WaitFor([](const Entries& entries) { return !entries.empty(); }, 10000));
    {
        PeerNamespace peer("corvane-veth5", 5);
        ASSERT_TRUE(peer.Ready()) << peer.Failure();
        EXPECT_TRUE(core.Journal().WaitFor(
            [](const Entries& entries) { return ReportedWithChange(entries, "created corvane-veth5"); }, 10000));
    }
    EXPECT_TRUE(core.Journal().WaitFor(
        [](const Entries& entries) { return ReportedWithChange(entries, "removed corvane-veth5"); }, 10000));
    // An address of its own changes the adapter.
    const Entries entries = core.Journal().Entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "changed corvane-veth5 corvane-veth5"), entries.end());
}

TEST_F(AdapterTest, NoCallbackComesAfterTheCoreIsDestroyed) {
    TestCore core;
    ASSERT_TRUE(core.Journal().WaitFor([](const Entries& entries) { return !entries.empty(); }, 10000));
    // The callback is slow on purpose, so that destroying the core meets it running: it is destroyed once a callback
    // has begun, within the 50 ms that callback takes.
    std::atomic<bool> running{false};
    core.Journal().OnDifference([&running](const void*, const void*) {
        running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the slow callback the destroy meets
    });
    std::thread changes([] { PeerNamespace peer("corvane-veth6", 6); });
    EXPECT_TRUE(CorvaneTestSupport::PollUntil([&running] { return running.load(); }, std::chrono::seconds(10)))
        << "no callback came of the new adapter";
    core.Destroy();
    const std::size_t count = core.Journal().Entries().size();
    changes.join();
    { PeerNamespace peer("corvane-veth7", 7); }
    // Nothing more happens within a while: a callback that still came would have had as long as the first to come.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(core.Journal().Entries().size(), count);
}

}  // namespace
}  // namespace FirewallTests
