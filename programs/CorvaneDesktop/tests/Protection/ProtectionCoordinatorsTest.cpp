// The e-mail and real-time protection sections' containers, on the whole page tree against the fake service.

#include "PageTree.h"

#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "CorvaneDesktop/Protection/ProtectionCoordinatorsView.h"

#include <gtest/gtest.h>

#include <functional>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

// Drives the whole page tree through the fake service and checks which child page a section's
// container has in front. Displayed folds the front page and the path's state into one string, so
// one comparison covers both, and Leave moves a section off its main page so that a return to it
// can be seen. Open and Ping come first in the tests, before a section is entered by its button on
// the Features page.
class ProtectionCoordinatorsTest : public PageTree {
  protected:
    // The section's page the user sees, and its path's state.
    std::string Displayed(const std::wstring& coordinator, const std::vector<std::wstring>& children) {
        // Names are joined without a separator, so an expected string matches only when a single
        // child is shown: two at once give a run-together name, and none leaves just the crumb
        // part.
        std::string shown;
        for (const std::wstring& child : children)
            if (IsShown(child)) shown += StringHelper::ToNarrow(child);
        return shown + " crumb=" + StringHelper::ToNarrow(Element(coordinator, L"body")->GetAttribute("crumb"));
    }

    // Puts another page of the section in front, its path shown, as the section's own pages will.
    void Leave(const std::wstring& coordinator, const std::wstring& child) {
        // The content holder is switched directly, without a call to the coordinator, so what the
        // later expectations see is the coordinator's answer to the raised signal alone.
        MarkupFrame::Detail::StackHelper(Element(coordinator, L"#content-holder")).Show(FindPage(child));
        // Set by hand along with the page, so that both halves of Displayed differ from the main
        // state and a return that restores only one of them fails.
        Element(coordinator, L"body")->SetAttribute("crumb", L"shown");
    }
};

TEST_F(ProtectionCoordinatorsTest, EachSectionComesBackToItsMainPageOnANewConnectionAResetAndItsOwnSwitch) {
    const struct {
        const wchar_t* coordinator;
        const wchar_t* button;
        std::vector<std::wstring> children;
        const char* main;
        const char* other;
        bool ownSwitch;  // whether a row of the e-mail switch concerns this section
    } sections[] = {
        {L"EmailProtectionCoordinator",
         L"#features-show-email-protection",
         {L"EmailProtectionAddToList", L"EmailProtection", L"EmailProtectionSafeList"},
         "EmailProtection crumb=hidden",
         "EmailProtectionSafeList crumb=shown",
         true},
        {L"RealTimeProtectionCoordinator",
         L"#features-show-real-time",
         {L"RealTimeProtection", L"RealTimeProtectionHistory", L"RealTimeProtectionAdvancedSettings"},
         "RealTimeProtection crumb=hidden",
         "RealTimeProtectionHistory crumb=shown",
         false},
    };
    Open();
    Ping();
    // Both sections and their rows run on one page tree without reopening it, so state carries
    // over; Leave at the start of each row is what makes the rows independent.
    for (const auto& section : sections) {
        SCOPED_TRACE(StringHelper::ToNarrow(section.coordinator));
        ASSERT_TRUE(Click(L"Features", section.button));
        // Loaded: the main page, its path hidden.
        EXPECT_EQ(Displayed(section.coordinator, section.children), section.main);

        // With two sections, this one flag serves both switches: the e-mail rows expect a return
        // where it is true, the real-time rows where it is false.
        const bool email = section.ownSwitch;
        const struct {
            const char* name;
            std::function<void()> raise;
            bool back;
        } rows[] = {
            {"a new connection",
             [&] {
                 // The Ping between Stop and Start lets the client meet the stopped service, so
                 // that the last Ping makes a new connection and does not just continue the old
                 // one.
                 fake_->Stop();
                 Ping();
                 fake_->Start();
                 Ping();
             },
             true},
            {"reset finished", [&] { Emit<IRpcResetSignal::Method::ResetFinished>(); }, true},
            {"reset started", [&] { Emit<IRpcResetSignal::Method::ResetStarted>(); }, false},
            {"resetting", [&] { Emit<IRpcResetSignal::Method::Resetting>(); }, false},
            {"e-mail protection on", [&] { Emit<IRpcEmailProtectionSignal::Method::Enabled>(true); }, email},
            {"e-mail protection off", [&] { Emit<IRpcEmailProtectionSignal::Method::Enabled>(false); }, email},
            {"e-mail protection initialized", [&] { Emit<IRpcEmailProtectionSignal::Method::Initialized>(true); },
             false},
            {"e-mail safe list cleared", [&] { Emit<IRpcEmailProtectionSignal::Method::WhiteListCleared>(); }, false},
            {"real-time protection on", [&] { Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(true); }, !email},
            {"real-time protection off", [&] { Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(false); }, !email},
            {"real-time protection initialized", [&] { Emit<IRpcRealTimeProtectionSignal::Method::Initialized>(true); },
             false},
            {"real-time network files", [&] { Emit<IRpcRealTimeProtectionSignal::Method::ScanNetworkFiles>(true); },
             false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // The index has to pick the page named in other: the e-mail section lists its safe
            // list at 2, the real-time section its history at 1.
            Leave(section.coordinator, section.children[email ? 2 : 1]);
            // Without this check a row that expects a return would also pass if the section had
            // never left its main page.
            ASSERT_EQ(Displayed(section.coordinator, section.children), section.other);
            row.raise();
            EXPECT_EQ(Displayed(section.coordinator, section.children), row.back ? section.main : section.other);
        }
    }
}

TEST_F(ProtectionCoordinatorsTest, TheHistoryOfTheRealTimeSectionIsShownOnRequest) {
    Open();
    Ping();
    ASSERT_TRUE(Click(L"Features", L"#features-show-real-time"));
    // Called on the coordinator's view interface, not by a click; the second expectation below
    // shows that the history replaces the main page.
    Page<CorvaneDesktop::View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator")
        .ShowRealTimeProtectionHistory();
    EXPECT_TRUE(IsShown(L"RealTimeProtectionHistory"));
    EXPECT_FALSE(IsShown(L"RealTimeProtection"));
}

}  // namespace
}  // namespace CorvaneDesktopTests
