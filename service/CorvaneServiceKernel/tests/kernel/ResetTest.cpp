// The feature reset that the reset coordinator's signal sets off.

#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneTestSupport/Thrown.h"
#include "KernelTestSupport.h"

#include <gmock/gmock.h>

namespace KernelTests {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Serves as both filter and expectation: LoggedResetTexts keeps just the lines found here, so a
// missing, repeated or reordered text fails a test, while a new text not listed here goes
// unnoticed. Some modules have journal lines but no text of their own, such as
// DefinitionsUpdaterScheduler, ParentalControl and AntiSpam; for these the journal is the
// evidence.
const std::vector<std::wstring> ResetTexts = {L"ResetFeatures",
                                              L"Reset PinCode",
                                              L"Reset Scanner",
                                              L"Reset Scanner History",
                                              L"Reset Quarantine",
                                              L"Reset Ignore List",
                                              L"Reset Scanner Scheduler",
                                              L"Reset RealTime Protection",
                                              L"Reset GamingMode",
                                              L"Reset Halvenet",
                                              L"Reset RealTimeProtectionHistory",
                                              L"Reset Web Protection",
                                              L"Reset Network Protection",
                                              L"Reset Email Protection",
                                              L"Reset AvcEngine"};

class FeatureReset : public KernelFixture {
  protected:
    // Resets through the coordinator's signal; the journal lines it caused. What the reset threw, for the
    // requester, is kept in `thrown`.
    std::vector<std::string> Reset(const Kernel::RpcManager& kernel) {
        // Start-up must have got this far before the mark below is taken, or its journal lines
        // would be counted as the reset's. Count compares whole messages, so the text has to match
        // the logged spelling exactly.
        EXPECT_TRUE(WaitForMessage(L"Wsc successfuly updated"));
        // Marks where the reset's part begins: with 40 lines before and 100 after, the last 60 are
        // returned.
        const std::size_t before = modules_.Journal().size();
        // The journal is read straight after this with no wait, so the reset has to be finished
        // when Fire returns. The ASSERT inside Fire leaves just Fire, so a signal that failed to
        // fire still lets the rest of this method run.
        thrown = CorvaneTestSupport::Thrown([&] { Fire(kernel.ModulesForTesting()->Reset(), "Resetting"); });
        const auto journal = modules_.Journal();
        return std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(before), journal.end());
    }

    // Looks at the whole log since the fixture was built, not just at what followed the signal as
    // Reset does.
    std::vector<std::wstring> LoggedResetTexts() const {
        std::vector<std::wstring> logged;
        for (const auto& line : AllLines()) logged.push_back(line.message);
        return Only(logged, ResetTexts);
    }

    // Empty until Reset has run, and overwritten by each call; with no exception it holds "nothing
    // thrown".
    std::string thrown;
};

TEST_F(FeatureReset, ReturnsEveryModuleToItsFirstRunStateInTheFixedOrderThenAsksForANewPin) {
    // Declared before the kernel, so the settings are there when it starts and are restored after
    // it is destroyed.
    CorvaneTestSupport::ScopedEnvironment rules("CORVANE_FAKE_RULES", "3");
    CorvaneTestSupport::ScopedEnvironment adapters("CORVANE_FAKE_ADAPTERS", "eth0,wlan0");
    CorvaneTestSupport::ScopedEnvironment paths("CORVANE_FAKE_COUNT_ExcludePaths", "2");
    auto kernel = Start();

    // This is the complete journal of the reset, compared by length and order, so even an added
    // read such as another Count fails the test. Three rules give RemoveRule 2, 1, 0; two excluded
    // paths give a Clear, while the extensions get a Count alone.
    std::vector<std::string> expected = {
        "PinCode: Reset", "Scanner: Reset", "ScannerHistory: Reports.DeleteAll", "Quarantine: DeleteAllRecords 0",
        "DefinitionsUpdaterScheduler: Options.Enable true", "DefinitionsUpdaterScheduler: Options.Interval 1",
        // Only the list that holds entries is cleared.
        "IgnoreList: ExcludeExtensions.Count", "IgnoreList: ExcludePaths.Count", "IgnoreList: ExcludePaths.Clear",
        "ScannerScheduler: Reset", "RealTimeProtection: Options.Enable true",
        "RealTimeProtection: Options.ScanNetworkFiles true", "RealTimeProtection: SmartScan true",
        "RealTimeProtection: DeepScan false", "RealTimeProtection: ScanEmails false",
        "RealTimeProtection: ScanBootSectors false", "RealTimeProtection: ScanArchivedFiles false",
        "RealTimeProtection: ScanAction 3", "RealTimeProtection: Options.MaxFileSize 0",
        "GamingMode: Options.Enable false", "Halvenet: Options.Enable true",
        "RealTimeProtectionHistory: DeleteAllRecords", "WebProtection: ResetWebProtection",
        "WebProtection: ResetAdultContentDetection", "ParentalControl: Reset", "NetworkProtection: Enable true",
        "NetworkProtection: DefaultAction 0", "NetworkProtection: EnableMonitorProcessChanges true",
        "NetworkProtection: EnableIsc true", "NetworkProtection: EnableBlockPortScans true",
        "NetworkProtection: QueryRules 0 0",
        // From the last rule down, so the others keep their indices.
        "NetworkProtection: RemoveRule 2", "NetworkProtection: RemoveRule 1", "NetworkProtection: RemoveRule 0",
        "NetworkProtection: QueryAdapters 0 0"};
    // Each adapter's profile is read, changed and set back before the next is touched, in the
    // order of the setting: eight lines for two adapters.
    for (const char* adapter : {"eth0", "wlan0"}) {
        expected.push_back(std::string("NetworkProtection: Profile ") + adapter);
        expected.push_back("NetworkProtection: Profile.Zones 0");
        expected.push_back("NetworkProtection: Profile.Stealth 1");
        expected.push_back("NetworkProtection: Profile set");
    }
    for (const char* line :
         {"EmailProtection: WhiteList.Clear", "EmailProtection: Options.Reset", "AntiSpam: Options.Reset",
          "AvcEngine: Options.Enable true", "PinCode: RequestPinCodeSetup"})
        expected.push_back(line);

    EXPECT_THAT(Reset(*kernel), ElementsAreArray(expected));
    EXPECT_EQ(thrown, "nothing thrown");
    EXPECT_THAT(LoggedResetTexts(), ElementsAreArray(ResetTexts));

    // Checks the effect and not just the calls. This query is journaled too, but Reset has already
    // returned its copy, so the comparison above is not disturbed.
    std::vector<boost::intrusive_ptr<CorvaneNetworkProtection::IRule>> left;
    kernel->ModulesForTesting()->NetworkProtection()->QueryRules(0, 0, left);
    EXPECT_THAT(left, IsEmpty());
}

TEST_F(FeatureReset, SkipsAMissingModuleAfterItsLineAndGoesOn) {
    // ParentalControl has no text in ResetTexts, so its absence shows in the journal alone.
    CorvaneTestSupport::ScopedEnvironment gamingMode("CORVANE_FAKE_FAIL_GamingMode", "boost");
    CorvaneTestSupport::ScopedEnvironment parentalControl("CORVANE_FAKE_FAIL_ParentalControl", "boost");
    CorvaneTestSupport::ScopedEnvironment pinCode("CORVANE_FAKE_FAIL_PinCode", "boost");
    auto kernel = Start();
    const auto journal = Reset(*kernel);

    // Every line is still logged; the missing modules get no call, and no PIN set-up is asked of a PIN module
    // that is not there.
    EXPECT_THAT(LoggedResetTexts(), ElementsAreArray(ResetTexts));
    // Searching backwards from position 0 can match at the start only, so a result of 0 means the
    // line begins with that module's name.
    for (const std::string& line : journal) {
        EXPECT_NE(line.rfind("GamingMode: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("ParentalControl: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("PinCode: ", 0), 0u) << line;
    }
    // With ParentalControl present, its Reset comes between the second and third of these, so they
    // show the reset carrying on across the gap.
    const std::vector<std::string> web = {"WebProtection: ResetWebProtection",
                                          "WebProtection: ResetAdultContentDetection",
                                          "AvcEngine: Options.Enable true"};
    EXPECT_THAT(Only(journal, web), ElementsAreArray(web));
}

// A module whose reset throws: logged with the module's name, and every module after it is still reset, with the
// PIN set-up request last; the module's words are thrown at the end, for whoever asked for the reset.
TEST_F(FeatureReset, GoesOnPastAModuleWhoseResetThrows) {
    // The value names the call that throws; the fake still journals that call, which is why
    // "ScannerScheduler: Reset" is expected below.
    CorvaneTestSupport::ScopedEnvironment throwing("CORVANE_FAKE_THROW_ScannerScheduler", "Reset");
    auto kernel = Start();
    const auto journal = Reset(*kernel);

    const std::vector<std::string> around = {"ScannerScheduler: Reset", "RealTimeProtection: Options.Enable true",
                                             "GamingMode: Options.Enable false", "AvcEngine: Options.Enable true",
                                             "PinCode: RequestPinCodeSetup"};
    EXPECT_THAT(Only(journal, around), ElementsAreArray(around));
    // The requester gets the module's words alone, without the prefix that the log line carries.
    EXPECT_EQ(thrown, "ScannerScheduler Reset failed as asked");
    EXPECT_THAT(LoggedResetTexts(), ElementsAreArray(ResetTexts));
    std::vector<std::wstring> failures;
    // The failure line writes ScannerScheduler as one word, unlike "Reset Scanner Scheduler" in
    // ResetTexts, so the two are not confused.
    for (const auto& line : AllLines())
        if (line.level == Logger::LevelError && line.message.find(L"Reset ScannerScheduler failed") == 0)
            failures.push_back(line.message);
    // Has to be an ASSERT, since failures[0] is read next and would be out of range if nothing was
    // logged.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(L"ScannerScheduler Reset failed as asked"), std::wstring::npos) << failures[0];
}

}  // namespace
}  // namespace KernelTests
