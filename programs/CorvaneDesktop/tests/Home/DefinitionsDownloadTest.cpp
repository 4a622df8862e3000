// The definitions download pages: the home page's start and the light box following the updater, on the whole page
// tree against the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/Home/NoDefinitionsPresenter.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

class DefinitionsDownloadTest : public PageTree {
  protected:
    // The section drawn, the progress value and the text of the light box.
    std::string Box() {
        // Shown sections are joined with "+", so an expected "success" also says that the other
        // two are hidden; two at once would read "success+error".
        std::string section;
        for (const wchar_t* name : {L"downloading", L"success", L"error"})
            if (!Element(L"NoDefinitions", std::wstring(L"#no-definitions-") + name)->HasAttribute("hidden"))
                section += (section.empty() ? "" : "+") + StringHelper::ToNarrow(name);
        std::ostringstream text;
        // The progress and the text are read whichever section is shown, so the expected strings
        // also tell what a change of section leaves behind.
        text << section << " " << Element(L"NoDefinitions", L"#no-definitions-progress")->GetProgress() << " "
             << StringHelper::ToNarrow(Element(L"NoDefinitions", L"#no-defintions-progress-text")->GetText());
        return text.str();
    }

    // Static, so that a lambda with no captures can call it, as the Progress reply of the
    // reconnection test does.
    static DefinitionsUpdaterProgress Progress(double position, std::uint64_t downloaded, std::uint64_t total) {
        DefinitionsUpdaterProgress progress;
        progress.Position = position;
        progress.FileName = L"daily.cvd";
        progress.Downloaded = downloaded;
        progress.Total = total;
        return progress;
    }
};

TEST_F(DefinitionsDownloadTest, MegabytesAreDecimalAndComputedInSinglePrecision) {
    // A megabyte is 1000000 bytes here, so 1048576 gives 1.05, not 1.00. The 5000 row tells the
    // precision: 0.005 as a float lies just below the half and rounds to 0.00, while as a double
    // it lies just above and would give 0.01.
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } rows[] = {{1500000, L"1.50"}, {25000000, L"25.00"},   {1048576, L"1.05"},
                {5000, L"0.00"},    {123456789, L"123.46"}, {0, L"0.00"}};
    for (const auto& row : rows)
        EXPECT_EQ(CorvaneDesktop::Presenter::NoDefinitions::Megabytes(row.bytes), row.text) << row.bytes;
}

TEST_F(DefinitionsDownloadTest, TheLightBoxFollowsTheUpdatersCallbacks) {
    Ping();
    Open();
    // The rows are one sequence on one light box, each starting from what the row before left, so
    // their order matters. A total of 0 gives "Initializing..." in place of sizes. The position
    // loses its fraction and is not capped: 99.9 shows as 99 and 150.7 as 150. Done and failed
    // change the section alone, which is why "error" still stands beside 40 and the last file.
    const struct {
        const char* name;
        std::function<void()> raise;
        const char* box;
    } rows[] = {
        {"started",
         [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Started>(CorvaneDefinitionsUpdater::Mode::Enum{}); },
         "downloading 0 Checking for update..."},
        {"size unknown", [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Downloading>(Progress(12.5, 700, 0)); },
         "downloading 12 Initializing..."},
        {"downloading",
         [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Downloading>(Progress(99.9, 1500000, 25000000)); },
         "downloading 99 Downloading file: daily.cvd (1.50 MB of 25.00 MB)"},
        {"complete",
         [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Downloading>(Progress(100.0, 25000000, 25000000)); },
         "downloading 100 Downloading file: daily.cvd (25.00 MB of 25.00 MB)"},
        {"above 100", [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Downloading>(Progress(150.7, 1, 1)); },
         "downloading 150 Downloading file: daily.cvd (0.00 MB of 0.00 MB)"},
        {"applying", [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Applying>(); },
         "downloading 100 Applying definitions..."},
        {"no update, busy, stopped change nothing",
         [this] {
             // All three are raised before the box is read, and the row expects exactly what
             // "applying" left.
             Emit<IRpcDefinitionsUpdaterSignal::Method::NoUpdate>();
             Emit<IRpcDefinitionsUpdaterSignal::Method::Busy>();
             Emit<IRpcDefinitionsUpdaterSignal::Method::Stopped>();
         },
         "downloading 100 Applying definitions..."},
        {"done", [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Done>(); }, "success 100 Applying definitions..."},
        // A late progress moves the line; the success stays.
        {"late download",
         [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Downloading>(Progress(40, 5000, 123456789)); },
         "success 40 Downloading file: daily.cvd (0.00 MB of 123.46 MB)"},
        {"failed", [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Failed>(); },
         "error 40 Downloading file: daily.cvd (0.00 MB of 123.46 MB)"},
        {"started again",
         [this] { Emit<IRpcDefinitionsUpdaterSignal::Method::Started>(CorvaneDefinitionsUpdater::Mode::Enum{}); },
         "downloading 0 Checking for update..."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The box is read straight after, with no wait, so the page has to be up to date by the
        // time Emit returns.
        row.raise();
        EXPECT_EQ(Box(), row.box);
    }
}

TEST_F(DefinitionsDownloadTest, ANewConnectionShowsTheUpdatersPresentState) {
    // The reply below captures this by reference, so a new value set in the loop is what the next
    // connection reads.
    std::int32_t state = 0;
    fake_->On<IRpcDefinitionsUpdater::Method::State>(
        [&] { return static_cast<CorvaneDefinitionsUpdater::State::Enum>(state); });
    // Gives "33" and "1.05 MB of 2.00 MB" in the row whose state shows the progress line.
    fake_->On<IRpcDefinitionsUpdater::Method::Progress>(
        [](DefinitionsUpdaterProgress& progress) { progress = Progress(33.3, 1048576, 2000000); });
    Open();
    Ping();
    // Puts the box on "error" first, so that the rows can show which states leave the section
    // alone.
    Emit<IRpcDefinitionsUpdaterSignal::Method::Failed>();
    // State 0 shows the reported progress, 1 and 3 show the applying line at 100, and none of them
    // touches the section. State 2 starts the box afresh and so comes last: after it "error" would
    // be gone for the others.
    const struct {
        std::int32_t state;
        const char* box;
    } rows[] = {{0, "error 33 Downloading file: daily.cvd (1.05 MB of 2.00 MB)"},
                {1, "error 100 Applying definitions..."},
                {3, "error 100 Applying definitions..."},
                {2, "downloading 0 Checking for update..."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        state = row.state;
        // The state is read on a new connection, so each row needs a full cycle: the first Ping
        // notices the loss, the second connects again.
        fake_->Stop();
        Ping();
        fake_->Start();
        Ping();
        EXPECT_EQ(Box(), row.box);
    }
}

TEST_F(DefinitionsDownloadTest, TheStartOpensTheLightBoxOnlyAfterTheServiceTookIt) {
    // Answers true for NoDefinitions alone, which makes the home section open on its page without
    // definitions.
    fake_->On<IRpcNotificationCenter::Method::Actual>(
        [](NotificationType::Enum& type) { return type == NotificationType::NoDefinitions; });
    Ping();
    Open();
    ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    ASSERT_TRUE(IsShown(L"HomeNoDefinitions"));
    // Not taken: told with the service's reason, not the download box; one line, the connection kept.
    fake_->Fail<IRpcDefinitionsUpdater::Method::Start>(39, "feature not available");
    ASSERT_TRUE(Click(L"HomeNoDefinitions", L"#home-no-definitions-start"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // The service's own words are used, with a capital and a full stop added: "feature not
    // available" becomes "Feature not available."
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"What you asked for could not be done. Feature not available.");
    EXPECT_EQ(logger_->Find(4000, L"RCF::RemoteException:").size(), 1u);
    // The refusal's box has to go first, so that the box seen after the next click is that click's
    // own.
    Window().HideAllLightBoxes();
    // Clearing the scripts lifts the failure, and clearing the records drops the refused call, so
    // the count of 1 below is the second click alone.
    fake_->ClearScripts();
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"HomeNoDefinitions", L"#home-no-definitions-start"));
    EXPECT_EQ(CountCalls<IRpcDefinitionsUpdater::Method::Start>(), 1u);
    EXPECT_EQ(ShownLightBox(), "NoDefinitions");
    // Retry asks again and changes nothing itself; close takes the box away.
    Emit<IRpcDefinitionsUpdaterSignal::Method::Failed>();
    ASSERT_TRUE(Click(L"NoDefinitions", L"#no-definitions-retry"));
    // The records are not cleared in between: 2 is the accepted start and the retry.
    EXPECT_EQ(CountCalls<IRpcDefinitionsUpdater::Method::Start>(), 2u);
    EXPECT_EQ(ShownLightBox(), "NoDefinitions");
    ASSERT_TRUE(Click(L"NoDefinitions", L"#no-definitions-close"));
    EXPECT_EQ(ShownLightBox(), "none");

    // Without the service the click does nothing.
    fake_->Stop();
    Ping();
    // The Ping above finds the service gone and brings up its own box. That box is taken away so
    // that "none" at the end speaks for the click.
    Window().HideServiceUnavailable();
    ASSERT_TRUE(Click(L"HomeNoDefinitions", L"#home-no-definitions-start"));
    EXPECT_EQ(ShownLightBox(), "none");
}

}  // namespace
}  // namespace CorvaneDesktopTests
