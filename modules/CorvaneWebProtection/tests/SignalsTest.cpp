// The module's signals and the malware scanner's: each operation connects to its own signal, in order.

#include "DllHelper/DllObject.h"
#include "MalwareScannerSignals.h"
#include "SignalsImpl.h"

#include <gtest/gtest.h>

#include <boost/signals2/shared_connection_block.hpp>

#include <functional>
#include <string>
#include <vector>

namespace WebProtectionTests {
namespace {

using CorvaneWebProtection::Detail::Signals;

// Connects through the interface and fires the implementation's signal members. Many of the
// signals share a signature, so an operation wired to the wrong one would still compile; here it
// would put a name in the wrong place in heard.
TEST(SignalsTest, EachOperationConnectsToItsOwnSignal) {
    const auto signals = DllHelper::Create<Signals>();
    CorvaneWebProtection::ISignals& connect = *signals;
    std::vector<std::string> heard;
    // heard is shared by reference, but name is copied: it is a parameter of this outer lambda and
    // would be gone when the signal fires.
    const auto flag = [&](const char* name) { return [&heard, name](bool) { heard.push_back(name); }; };
    const auto preset = [&](const char* name) {
        return [&heard, name](const std::wstring&) { heard.push_back(name); };
    };
    connect.Enabled(flag("Enabled"));
    connect.PhishingDetectionEnabled(flag("PhishingDetectionEnabled"));
    connect.AdultContentDetectionEnabled(flag("AdultContentDetectionEnabled"));
    connect.MalwareScannerEnabled(flag("MalwareScannerEnabled"));
    connect.MalwareUrlsDetectionEnabled(flag("MalwareUrlsDetectionEnabled"));
    connect.CurrentPresetChanged(preset("CurrentPresetChanged"));
    connect.PresetAdded(preset("PresetAdded"));
    connect.PresetRemoved(preset("PresetRemoved"));
    connect.PresetUpdated(preset("PresetUpdated"));
    // These two signals carry a list beside the preset's name, so the preset helper does not fit
    // them.
    connect.ExcludeUrlsAdded([&](const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>&) {
        heard.push_back("ExcludeUrlsAdded");
    });
    connect.ExcludeUrlsDeleted(
        [&](const std::wstring&, const std::vector<std::uint64_t>&) { heard.push_back("ExcludeUrlsDeleted"); });
    connect.ExcludeUrlsCleared(preset("ExcludeUrlsCleared"));

    // Fired in the order of the connections above, which is also the order of the expected list.
    // Keep the three in step when a signal is added.
    signals->enabled(true);
    signals->phishingDetectionEnabled(true);
    signals->adultContentDetectionEnabled(true);
    signals->malwareScannerEnabled(true);
    signals->malwareUrlsDetectionEnabled(true);
    signals->currentPresetChanged(L"p");
    signals->presetAdded(L"p");
    signals->presetRemoved(L"p");
    signals->presetUpdated(L"p");
    signals->excludeUrlsAdded(L"p", {});
    signals->excludeUrlsDeleted(L"p", {});
    signals->excludeUrlsCleared(L"p");
    EXPECT_EQ(heard, (std::vector<std::string>{"Enabled", "PhishingDetectionEnabled", "AdultContentDetectionEnabled",
                                               "MalwareScannerEnabled", "MalwareUrlsDetectionEnabled",
                                               "CurrentPresetChanged", "PresetAdded", "PresetRemoved", "PresetUpdated",
                                               "ExcludeUrlsAdded", "ExcludeUrlsDeleted", "ExcludeUrlsCleared"}));
}

// The value is part of each entry, which tells the two rounds apart: false reaches both
// subscribers, true reaches the second alone.
TEST(SignalsTest, DisconnectingOneSubscriberStopsOnlyIt) {
    const auto signals = DllHelper::Create<Signals>();
    std::vector<std::string> heard;
    auto first = signals->PhishingDetectionEnabled([&](bool value) { heard.push_back(value ? "first 1" : "first 0"); });
    // The returned connection is dropped on purpose: a plain boost connection does not disconnect
    // when it is destroyed, as a scoped_connection would, so this subscriber stays.
    signals->PhishingDetectionEnabled([&](bool value) { heard.push_back(value ? "second 1" : "second 0"); });
    signals->phishingDetectionEnabled(false);
    first.disconnect();
    signals->phishingDetectionEnabled(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0", "second 0", "second 1"}));
}

TEST(SignalsTest, ExcludedUrlsArriveAsTheyWereGiven) {
    const auto signals = DllHelper::Create<Signals>();
    std::wstring preset;
    std::vector<std::uint64_t> ids;
    std::vector<CorvaneParentalControl::ExcludeUrl> urls;
    // The slot copies what it gets, because the references are good for the length of the call
    // only.
    signals->ExcludeUrlsDeleted([&](const std::wstring& p, const std::vector<std::uint64_t>& i) {
        preset = p;
        ids = i;
    });
    signals->ExcludeUrlsAdded(
        [&](const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>& u) { urls = u; });
    // The ids are unsorted, hold 7 twice and include the largest 64-bit value, so sorting,
    // removing duplicates or narrowing on the way would all show.
    signals->excludeUrlsDeleted(L"children", {42, 7, 0xFFFFFFFFFFFFFFFFull, 7});
    // Both the ids (9, 3) and the addresses (b, a) run backwards, so a reordered list would fail
    // the checks on urls[0] and urls[1].
    signals->excludeUrlsAdded(L"children", {{9, L"http://b.example/"}, {3, L"http://a.example/"}});
    EXPECT_EQ(preset, L"children");
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{42, 7, 0xFFFFFFFFFFFFFFFFull, 7}));
    // Stops the test here on a wrong size, since the lines below index both elements.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].Id, 9u);
    EXPECT_EQ(urls[1].Url, L"http://a.example/");
}

// The same check for the scanner's signals, this time with the values: they alternate between 1
// and 0, so a slot that ignored its argument or got a neighbour's would be noticed.
TEST(MalwareScannerSignalsTest, EachOperationConnectsToItsOwnSignal) {
    const auto signals = DllHelper::Create<CorvaneWebProtection::MalwareScannerSignals>();
    CorvaneWebProtection::IMalwareScannerSignals& connect = *signals;
    std::vector<std::string> heard;
    const auto flag = [&](const char* name) {
        return [&heard, name](bool value) { heard.push_back(std::string(name) + (value ? " 1" : " 0")); };
    };
    connect.MalwareScannerInitialized(flag("MalwareScannerInitialized"));
    connect.ScanArchivesEnabled(flag("ScanArchivesEnabled"));
    connect.ScanPackedEnabled(flag("ScanPackedEnabled"));
    connect.DeepScanEnabled(flag("DeepScanEnabled"));
    connect.SmartScanEnabled(flag("SmartScanEnabled"));
    // Fired in the order of the connections, as the expected list needs.
    signals->scannerInitialized(true);
    signals->scanArchivesEnabled(false);
    signals->scanPackedEnabled(true);
    signals->deepScanEnabled(false);
    signals->smartScanEnabled(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"MalwareScannerInitialized 1", "ScanArchivesEnabled 0",
                                               "ScanPackedEnabled 1", "DeepScanEnabled 0", "SmartScanEnabled 1"}));
}

}  // namespace
}  // namespace WebProtectionTests
