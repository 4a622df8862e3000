// The home dashboard, its view and its presenter, on the whole page tree against the fake service.

#include "LoopbackPort.h"
#include "PageTree.h"

#include "CorvaneDesktop/Home/HomeView.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/DllObject.h"
#include "FakeService/ScannerHistoryReplies.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::IHome;

// The menu items in the order of IHome::Menu.
const wchar_t* const MenuSelectors[IHome::MenuCount] = {
    L"#home-definitions-out-of-date-menu-fix",
    L"#home-definitions-out-of-date-menu-remind-later",
    L"#home-definitions-out-of-date-menu-ignore",
    L"#home-automatic-definitions-update-disabled-menu-fix",
    L"#home-automatic-definitions-update-disabled-menu-remind-later",
    L"#home-automatic-definitions-update-disabled-menu-ignore",
    L"#home-real-time-protection-disabled-menu-fix",
    L"#home-real-time-protection-disabled-menu-remind-later",
    L"#home-real-time-protection-disabled-menu-ignore",
    L"#home-email-protection-disabled-notification-menu-fix",
    L"#home-email-protection-disabled-notification-menu-remind-later",
    L"#home-email-protection-disabled-notification-menu-ignore",
    L"#home-system-scan-old-menu-fix",
    L"#home-system-scan-old-menu-remind-later",
    L"#home-system-scan-old-menu-ignore",
    L"#home-promo-menu-view",
    L"#home-promo-menu-dismiss",
    L"#home-notice-menu-view",
    L"#home-notice-menu-dismiss"};

// A message catalogue (the .mo format, little-endian, no hash table) with these originals and translations, sorted
// by original; an original with a plural form is "singular\0plural", its translation the forms joined the same way.
std::string Catalogue(const std::vector<std::pair<std::string, std::string>>& messages) {
    // Every position is worked out before any text is written: the header's 7 words take 28 bytes,
    // each table takes 8 bytes a message, and the strings follow. With 3 messages the tables start
    // at 28 and 52 and the strings at 76, which equals 7 + 6 + 6 words of 4 bytes. The caller has
    // to pass the messages sorted, since without a hash table an original is looked up by halving
    // the list.
    const std::uint32_t count = static_cast<std::uint32_t>(messages.size());
    const std::uint32_t originals = 28, translations = originals + 8 * count, strings = translations + 8 * count;
    std::vector<std::uint32_t> words = {0x950412de, 0, count, originals, translations, 0, strings};
    std::string text;
    std::vector<std::uint32_t> originalTable, translationTable;
    for (const auto& message : messages) {
        // A length leaves out the closing NUL while the next offset counts it. For the dashboard's
        // three messages the empty original lies at 76 with length 0, "N/A" at 77 with length 3,
        // and the plural pair at 81 with length 68. The NUL inside a plural pair is part of its
        // length.
        originalTable.insert(originalTable.end(), {static_cast<std::uint32_t>(message.first.size()),
                                                   static_cast<std::uint32_t>(strings + text.size())});
        text += message.first + '\0';
    }
    for (const auto& message : messages) {
        // The text goes on growing behind the originals, so the same sum still gives the right
        // offset: the three originals take 1 + 4 + 69 bytes, and the first translation starts at
        // 76 + 74 = 150.
        translationTable.insert(translationTable.end(), {static_cast<std::uint32_t>(message.second.size()),
                                                         static_cast<std::uint32_t>(strings + text.size())});
        text += message.second + '\0';
    }
    // The tables have to be joined in the order the header's offsets promise: originals, then
    // translations. Swapping the two would make each lookup return the wrong language without any
    // error.
    words.insert(words.end(), originalTable.begin(), originalTable.end());
    words.insert(words.end(), translationTable.begin(), translationTable.end());
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4) + text;
}

// The default skin, with a German catalogue of the dashboard's own texts.
class SkinWithGerman : public CorvaneDesktopTest::MemoryStorage {
  public:
    // Exists() and Read() make the same choice: what was put into memory comes first, and any
    // other path falls through to the default skin. If the two differed, a path could be reported
    // as there and then be read from the wrong storage.
    bool Exists(const std::wstring& path) override {
        return MemoryStorage::Exists(path) || CorvaneDesktopTest::DefaultSkin()->Exists(path);
    }
    std::string Read(const std::wstring& path) override {
        return MemoryStorage::Exists(path) ? MemoryStorage::Read(path) : CorvaneDesktopTest::DefaultSkin()->Read(path);
    }
};

// Whether the call reads rows of a report: home judges and sums up from counts alone, whatever a report holds.
bool ReadsReportRows(const FakeService::Record& record) {
    using Method = IRpcScannerHistory::Method;
    // Goes by the methods' ids. Report heads from QueryReport and counts such as
    // RemainingThreatsCount do not match, so the dashboard may ask for those. A further query that
    // hands out rows has to be added here, or a dashboard that calls it would go unnoticed.
    return record.Is<Method::QueryTotalInfectedObjects>() || record.Is<Method::QueryNonProcessedInfectedObjects>() ||
           record.Is<Method::QueryIgnoredInfectedObjects>() || record.Is<Method::QueryQuarantinedInfectedObjects>() ||
           record.Is<Method::QueryFailedInfectedObjects>() || record.Is<Method::QueryDeletedInfectedObjects>() ||
           record.Is<Method::QueryDisinfectedObjects>() || record.Is<Method::QueryInfectedObjectsByFate>();
}

// Gives the dashboard's tests ways to look at the page and one to listen to it. Drawn(), Text()
// and Block() read the Home page, so they need Open() first. Listen() connects to every click and
// menu event of the view, and Raised() takes what has come in since it was last called. The skin
// is the default one with a German catalogue added, so a change of language can be read off the
// dashboard's own texts.
class HomeTest : public PageTree {
  protected:
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override {
        // Built at the first call and kept, so each later call hands out the same storage with its
        // catalogue. The messages stand in the order Catalogue() needs: the empty original, "N/A",
        // "You have". The empty one's translation is the catalogue's header, whose rule picks form
        // 0 for n = 1 and form 1 for n = 2. The lengths are spelled out because a literal would
        // otherwise end at its inner NUL: 33 + 1 + 34 = 68 and 21 + 1 + 23 = 45.
        if (!skin_) {
            skin_ = DllHelper::Create<SkinWithGerman>();
            skin_->Put(
                L"locale/de/LC_MESSAGES/CorvaneDesktop.mo",
                Catalogue({{"",
                            "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; "
                            "plural=(n != 1);\n"},
                           {"N/A", "k. A."},
                           {std::string("You have {1} pending notification\0You have {1} pending notifications", 68),
                            std::string("Sie haben {1} Meldung\0Sie haben {1} Meldungen", 45)}}));
        }
        return skin_;
    }
    boost::intrusive_ptr<SkinWithGerman> skin_;

    CorvaneDesktop::View::Home& View() { return Page<CorvaneDesktop::View::Home>(L"Home"); }

    // Whether the element is drawn (the page's own state, whatever its ancestors).
    bool Drawn(const wchar_t* selector) { return !Element(L"Home", selector)->HasAttribute("hidden"); }
    std::wstring Text(const wchar_t* selector) { return Element(L"Home", selector)->GetText(); }

    // The drawn ones of a feature block's six elements.
    std::string Block(const std::wstring& feature) {
        // Looks at all six elements and joins the drawn ones in this fixed order, so a proper face
        // reads as two words, the switch and the state, such as "off disabled". An element left
        // over from an earlier face makes the text longer and fails the comparison.
        std::string drawn;
        for (const wchar_t* state : {L"on", L"off", L"not-installed", L"enabled", L"disabled", L"not-initialized"})
            if (Drawn((L"#home-" + feature + L"-" + state).c_str()))
                drawn += (drawn.empty() ? "" : " ") + StringHelper::ToNarrow(state);
        return drawn;
    }

    // The view's events raised, by name, since the last take.
    std::vector<std::string> Raised() {
        // The swap empties raised_ in the same step, so an event is reported once and a later
        // check sees only what came after this one.
        std::vector<std::string> raised;
        raised.swap(raised_);
        return raised;
    }
    void Listen() {
        // Runs through the numbers from 0 up to the count, so the enumeration has to have no gaps.
        // The number is copied into the handler, since the loop variable has moved on by the time
        // the event comes. A name reads "click 11" or "menu 0".
        for (int click = 0; click < IHome::ClickCount; ++click)
            keep_.emplace_back(View().ConnectClick(static_cast<IHome::Click>(click), [this, click] {
                raised_.push_back("click " + std::to_string(click));
            }));
        for (int menu = 0; menu < IHome::MenuCount; ++menu)
            keep_.emplace_back(View().ConnectMenu(static_cast<IHome::Menu>(menu),
                                                  [this, menu] { raised_.push_back("menu " + std::to_string(menu)); }));
    }

    std::vector<std::string> raised_;
    // Holding the connections here keeps the handlers alive for the whole test. The list is
    // declared after raised_ and is therefore destroyed before it, so no handler is still
    // connected when the names it writes to go away.
    std::vector<boost::signals2::scoped_connection> keep_;
};

// Each block is its module's setting Enabled, by its module's name on the page: each face after the one before, and
// the other blocks keep the face they have (not started, as the page shows them before the service answers).
TEST_F(HomeTest, EachFeatureBlockShowsOneFaceOfItsModulesSettingAndLeavesTheOthers) {
    // No Ping() follows, so the faces come from the ShowSetting() calls below and not from answers
    // of the service.
    Open();
    const std::pair<const char*, const wchar_t*> blocks[] = {{"RealTimeProtection.Enabled", L"real-time-protection"},
                                                             {"WebProtection.Enabled", L"web-protection"},
                                                             {"EmailProtection.Enabled", L"email-protection"},
                                                             {"NetworkProtection.Enabled", L"network-protection"}};
    using Controls = CorvaneDesktop::View::ISettingControls;
    // The order of the rows matters: on, not installed, not started, off, not installed, on, not
    // started. Each face follows a different one and has to clear what that one drew. The values
    // besides 0 and 1 are the view's own marks for a module that cannot be switched.
    const struct {
        std::int64_t value;
        const char* drawn;
    } rows[] = {{1, "on enabled"},
                {Controls::NotInstalled, "off not-installed"},
                {Controls::NotStarted, "off not-initialized"},
                {0, "off disabled"},
                {Controls::NotInstalled, "off not-installed"},
                {1, "on enabled"},
                {Controls::NotStarted, "off not-initialized"}};
    // Brings all four blocks to the same known face first, so that the inner loop can tell a block
    // left alone from one that was changed by mistake.
    for (const auto& [setting, feature] : blocks) View().ShowSetting(setting, Controls::NotStarted);
    for (const auto& [setting, feature] : blocks) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(setting) + " " + std::to_string(row.value));
            View().ShowSetting(setting, row.value);
            EXPECT_EQ(Block(feature), row.drawn);
            // The last row puts the block back to not started. That is what lets the next block's
            // turn expect "off not-initialized" of this one as well; a row added at the end would
            // have to end on the same face.
            for (const auto& [other, otherFeature] : blocks) {
                // Compares the pointers, not the words. That works because both loops read the
                // same array.
                if (otherFeature == feature) continue;
                EXPECT_EQ(Block(otherFeature), "off not-initialized") << other;
            }
        }
    }
}

// Hands each element straight to the view and compares the whole list of events raised, so a
// missing event, a second one and one with the wrong number all fail alike. Clicks, menu items and
// switches have separate ways in, and the end of the test checks that an element sent in by the
// wrong one raises nothing.
TEST_F(HomeTest, ClicksRaiseTheirOwnEventsAndMenuItemsTheirOwn) {
    Open();
    Listen();
    const wchar_t* const clicks[] = {L"#home-manual-definitions-update",
                                     L"#home-view-all",
                                     L"#home-definitions-out-of-date-view",
                                     L"#home-automatic-definitions-update-disabled-view",
                                     L"#home-real-time-protection-disabled-view",
                                     L"#home-email-protection-disabled-view",
                                     L"#home-system-scan-old-view",
                                     L"#home-promo-description",
                                     L"#home-promo-view",
                                     L"#home-notice-description",
                                     L"#home-notice-view",
                                     L"#home-scan-now",
                                     L"#home-real-time-protection-not-installed",
                                     L"#home-web-protection-not-installed",
                                     L"#home-email-protection-not-installed",
                                     L"#home-network-protection-not-installed",
                                     L"#home-protection-fix"};
    // Checks the length alone. The place of a selector in the list is also the number of the event
    // expected for it, so two selectors swapped would pass here and fail in the loop below.
    static_assert(sizeof clicks / sizeof clicks[0] == IHome::ClickCount, "one selector per click");
    for (int i = 0; i < IHome::ClickCount; ++i) {
        SCOPED_TRACE(StringHelper::ToNarrow(clicks[i]));
        // Straight to the view: a user could not click a hidden element.
        View().ButtonClick(Element(L"Home", clicks[i]));
        EXPECT_EQ(Raised(), std::vector<std::string>{"click " + std::to_string(i)});
    }
    for (int i = 0; i < IHome::MenuCount; ++i) {
        SCOPED_TRACE(StringHelper::ToNarrow(MenuSelectors[i]));
        // Straight to the view: the items are in notifications not shown.
        View().MenuItemClick(Element(L"Home", MenuSelectors[i]));
        EXPECT_EQ(Raised(), std::vector<std::string>{"menu " + std::to_string(i)});
    }
    // Each switch's button asks for its own module's setting, and raises no click.
    std::vector<std::pair<std::string, std::int64_t>> asked;
    // Joined to the handlers of Listen(), so both kinds of event are heard from here on: a setting
    // goes into asked, and a click would go into raised_, which has to stay empty.
    keep_.emplace_back(View().ConnectSettingChanged([&](const std::string& setting, std::int64_t value,
                                                        const std::wstring&) { asked.emplace_back(setting, value); }));
    const std::pair<const char*, const char*> switches[] = {{"real-time-protection", "RealTimeProtection.Enabled"},
                                                            {"web-protection", "WebProtection.Enabled"},
                                                            {"email-protection", "EmailProtection.Enabled"},
                                                            {"network-protection", "NetworkProtection.Enabled"}};
    for (const auto& [feature, setting] : switches) {
        SCOPED_TRACE(feature);
        // The element's name is the state shown, and pressing it asks for the opposite one:
        // "enabled" asks for 0, "disabled" for 1.
        for (const auto& [way, value] : {std::pair<const char*, std::int64_t>{"enabled", 0}, {"disabled", 1}}) {
            asked.clear();
            View().ButtonClick(Element(L"Home", StringHelper::ToWide("#home-" + std::string(feature) + "-" + way)));
            EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::int64_t>>{{setting, value}})) << way;
            EXPECT_EQ(Raised(), std::vector<std::string>{});
        }
    }
    // A menu item is no click, a click no menu item, and an element of neither kind raises nothing.
    View().ButtonClick(Element(L"Home", MenuSelectors[0]));
    // Number 11 is the scan button, which does raise a click when it comes in through
    // ButtonClick(). Here it comes in as a menu item and has to be ignored.
    View().MenuItemClick(Element(L"Home", clicks[11]));
    View().ButtonClick(Element(L"Home", L"#home-last-scan"));
    EXPECT_EQ(Raised(), std::vector<std::string>{});

    View().EnableScanNow(false);
    EXPECT_TRUE(Element(L"Home", L"#home-scan-now")->IsDisabled());
    // Click() returns false for a disabled element, so the refusal is seen as a user would meet it
    // and not just in the attribute.
    EXPECT_FALSE(Click(L"Home", L"#home-scan-now"));
    View().EnableScanNow(true);
    EXPECT_FALSE(Element(L"Home", L"#home-scan-now")->IsDisabled());
}

// Runs three counts through the page with the same answers about the kinds, then checks which
// notifications are drawn and how many questions that took. The count decides about the frame
// around the notifications; the answers decide about each single one.
TEST_F(HomeTest, NotificationsShowTheSummaryTheListAndTheCounterByCount) {
    std::uint64_t count = 0;
    fake_->On<IRpcNotificationCenter::Method::ActualNotificationsCount>([&] { return count; });
    // Definitions out of date and the promotion are pending; the others are actual but put aside, or not actual.
    const std::map<int, std::array<bool, 4>> answers = {
        {NotificationType::DefinitionsOutOfDate, {true, false, false, false}},
        {NotificationType::AutomaticDefinitionsUpdateDisabled, {true, true, false, false}},
        {NotificationType::RealTimeProtectionDisabled, {true, false, true, false}},
        {NotificationType::EmailProtectionDisabled, {true, false, false, true}},
        {NotificationType::SystemScanOld, {false, true, true, true}},
        {NotificationType::Promo, {true, false, false, false}},
        {NotificationType::Notice, {false, false, false, false}},
    };
    // Makes the handler for one question: column 0 of the table is actual, 1 postponed, 2 ignored
    // and 3 dismissed. A kind that is not in the table is answered with false, so questions about
    // other kinds do no harm.
    const auto answer = [&](int column) {
        return [&answers, column](NotificationType::Enum& type) {
            const auto found = answers.find(type);
            return found != answers.end() && found->second[column];
        };
    };
    fake_->On<IRpcNotificationCenter::Method::Actual>(answer(0));
    fake_->On<IRpcNotificationCenter::Method::Postponed>(answer(1));
    fake_->On<IRpcNotificationCenter::Method::Ignored>(answer(2));
    fake_->On<IRpcNotificationCenter::Method::Dismissed>(answer(3));
    Open();
    Ping();
    // The kinds answer the same in all rows, so what differs comes from the count alone. With 0
    // the list is hidden although two kinds are pending, with 1 it shows with the singular text
    // and no "view all", and with 2 "view all" joins it. The summary stays drawn in each case.
    const struct {
        std::uint64_t count;
        bool summary, list, viewAll;
        const wchar_t* counter;
    } rows[] = {{0, true, false, false, L"You have 0 pending notifications"},
                {1, true, true, false, L"You have 1 pending notification"},
                {2, true, true, true, L"You have 2 pending notifications"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        count = row.count;
        // Emptied in every row, so the questions counted after the loop are those of the last
        // row's change alone and not the sum of three.
        fake_->ClearRecords();
        Emit<IRpcNotificationCenterSignal::Method::Changed>();
        EXPECT_EQ(Drawn(L"#home-protection-summary"), row.summary);
        EXPECT_EQ(Drawn(L"#home-notifications"), row.list);
        EXPECT_EQ(Drawn(L"#home-view-all"), row.viewAll);
        EXPECT_EQ(Text(L"#home-pending-notifications-count"), row.counter);
    }
    // By the table, a kind is drawn when it is actual and neither postponed, ignored nor
    // dismissed. Two kinds meet that. SystemScanOld has three answers of true but is not actual,
    // so it stays hidden.
    EXPECT_TRUE(Drawn(L"#home-definitions-out-of-date"));
    EXPECT_FALSE(Drawn(L"#home-automatic-definitions-update-disabled"));
    EXPECT_FALSE(Drawn(L"#home-real-time-protection-disabled-notification"));
    EXPECT_FALSE(Drawn(L"#home-email-protection-disabled-notification"));
    EXPECT_FALSE(Drawn(L"#home-system-scan-old"));
    EXPECT_TRUE(Drawn(L"#home-promo"));
    EXPECT_FALSE(Drawn(L"#home-notice"));
    // The questions stop at the first answer that decides: actual, postponed, ignored, dismissed. The notification
    // center's list asks on the same change, stopping likewise: actual, ignored, dismissed (its share second);
    // application management's ignored notifications ask whether each of their kinds is ignored (the third share);
    // the judgement of the headline asks whether the definitions and the last scan are old and whether the scan
    // engine failed (the fourth). The list also asks each row it shows whether it is postponed, for the row's mark.
    const std::map<int, std::size_t> expected = {{NotificationType::DefinitionsOutOfDate, 4 + 4 + 1 + 1},
                                                 {NotificationType::AutomaticDefinitionsUpdateDisabled, 2 + 4 + 1},
                                                 {NotificationType::RealTimeProtectionDisabled, 3 + 2 + 1},
                                                 {NotificationType::EmailProtectionDisabled, 4 + 3 + 1},
                                                 {NotificationType::SystemScanOld, 1 + 1 + 1 + 1},
                                                 {NotificationType::Promo, 4 + 4},
                                                 {NotificationType::Notice, 1 + 1},
                                                 {NotificationType::ScanEngineFailed, 1 + 1}};
    // Compared as a whole map, so a question about a kind that is not expected fails as well as a
    // wrong number. Example: AutomaticDefinitionsUpdateDisabled is actual and postponed, so the
    // dashboard stops after 2. The list asks actual, ignored and dismissed and then postponed for
    // the mark, which makes 4, and application management adds 1: 7 in all.
    std::map<int, std::size_t> asked;
    using Center = IRpcNotificationCenter::Method;
    const std::vector<int> questions = Ids<Center::Actual, Center::Postponed, Center::Ignored, Center::Dismissed>();
    for (const FakeService::Record& record : fake_->Records())
        for (int id : questions)
            if (record.Is<IRpcNotificationCenter>(id)) {
                // All four questions carry a single kind as their argument, so one cast fits each
                // of them. A question with other arguments added to the list above would make this
                // cast throw.
                const int type = std::get<0>(std::any_cast<std::tuple<NotificationType::Enum>>(record.arguments));
                // The home container asks about the two kinds that choose its page.
                if (type > NotificationType::NoDefinitions) ++asked[type];
            }
    EXPECT_EQ(asked, expected);
}

// The last scan's time is its report's: the one whose result is shown beside it.
TEST_F(HomeTest, AnEmptyLastScanAndNoSignaturesShowNotAvailable) {
    std::wstring endTime;
    // One variable drives both answers: while endTime is empty there is no last report, and once
    // it is set report 7 exists and carries it as its end.
    fake_->On<IRpcScannerHistory::Method::LastReportId>([&](std::uint64_t& report) {
        report = 7;
        return !endTime.empty();
    });
    fake_->On<IRpcScannerHistory::Method::QueryReport>(
        [&](std::uint64_t& id, ScannerHistoryReport& report) { report.Id = id, report.EndTime = endTime; });
    // The count and the date come in one answer and are shown apart: a count of 0 reads "N/A"
    // while the date beside it is still shown.
    fake_->On<IRpcScanner::Method::DatabaseInfo>([](std::uint32_t& count, std::wstring& date) {
        count = 0;
        date = L"20240301T101500";
    });
    Open();
    Ping();
    EXPECT_EQ(Text(L"#home-last-scan"), L"N/A");
    EXPECT_EQ(Text(L"#home-number-of-signatures"), L"N/A");
    EXPECT_EQ(Text(L"#home-definitions-release-date"), StringHelper::TimeTextToUnixSeconds(L"20240301T101500"));
    EXPECT_FALSE(Text(L"#home-definitions-release-date").empty());

    endTime = L"2024-03-02 08:00:00";
    // The service's newest scan is another's: the time shown is the shown report's.
    fake_->Reply<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        std::wstring(L"2024-01-01 00:00:00"));
    // Now the other way round, a count without a date. The date field becomes empty and does not
    // read "N/A".
    fake_->On<IRpcScanner::Method::DatabaseInfo>([](std::uint32_t& count, std::wstring&) { count = 1234567; });
    // This one signal has to bring all the new facts, the last scan's time as well as the
    // database's count and date, since no other event is raised before the checks.
    Emit<IRpcScannerSignal::Method::Initialized>(true);
    EXPECT_EQ(Text(L"#home-last-scan"), StringHelper::TimeTextToUnixSeconds(L"2024-03-02 08:00:00"));
    EXPECT_NE(Text(L"#home-last-scan"), L"N/A");
    EXPECT_EQ(Text(L"#home-number-of-signatures"), L"1234567");
    EXPECT_EQ(Text(L"#home-definitions-release-date"), L"");

    // A scan that ended, done or stopped, brings its time.
    const struct {
        const wchar_t* time;
        std::function<void()> raise;
    } ends[] = {{L"2024-03-03 09:00:00", [this] { Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{7}); }},
                {L"20240304T100000Z", [this] { Emit<IRpcScannerSignal::Method::ScanStopped>(std::uint64_t{8}); }}};
    for (const auto& end : ends) {
        // Set before the signal, which carries only an id. LastReportId names report 7 in both
        // rounds, so the time shown is that report's even where the signal says 8. The two
        // spellings of a time, with dashes and with a "T", go through the same conversion.
        endTime = end.time;
        end.raise();
        EXPECT_EQ(Text(L"#home-last-scan"), StringHelper::TimeTextToUnixSeconds(end.time));
    }
}

// Runs the scan button through three states of the scanner and looks at what was sent to the
// service, what the user was told and which page came up.
TEST_F(HomeTest, ScanNowStartsAQuickScanOrSaysWhyNotAndAlwaysShowsTheScanFeature) {
    std::int32_t state = 0;
    fake_->On<IRpcScanner::Method::CurrentState>([&] { return static_cast<CorvaneScanner::State::Enum>(state); });
    Open();
    Ping();
    // With state 3 the dashboard does not start a scan; 0 and 1 both lead to a start. The
    // turned-down round comes first and ends on the scan summary, with its box closed by the click
    // on the button.
    for (std::int32_t row : {3, 0, 1}) {
        SCOPED_TRACE(row);
        state = row;
        // Cleared in each round, so that exactly one start is expected below and none is left over
        // from the round before.
        fake_->ClearRecords();
        Calls();
        // The scan button takes the user away from home, so each round has to go back before the
        // button can be clicked again.
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        ASSERT_TRUE(Click(L"Home", L"#home-scan-now"));
        const auto started =
            ArgumentsOf<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>();
        if (row == 3) {
            // Turned down, and told why, with the way to the threats that wait.
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(ShownLightBox(), "MessageBox");
            EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
                      L"The scan was not started: the threats the last scan found wait to be cleaned");
            EXPECT_EQ(Element(L"MessageBox", L"#message-box-right")->GetText(), L"Show the threats");
            EXPECT_FALSE(IsShown(L"ScanSummary"));
            ASSERT_TRUE(Click(L"MessageBox", L"#message-box-right"));
            EXPECT_EQ(ShownLightBox(), "none");
            EXPECT_TRUE(IsShown(L"ScanSummary"));
        } else {
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(std::get<0>(started[0]), CorvaneCommon::ScanType::Quick);
            EXPECT_EQ(std::get<1>(started[0]), static_cast<std::uint32_t>(::getpid()));
        }
        // Holds in all three rounds, also in the one that started nothing: the user ends up at the
        // scan feature either way.
        EXPECT_TRUE(IsShown(L"ScanCoordinator"));
        EXPECT_FALSE(IsShown(L"Home"));
    }
}

// A start that waits its turn behind another user's scan was taken: it is told as waiting, not as turned down.
TEST_F(HomeTest, AScanNowTheServiceTurnsDownSaysTheServicesReason) {
    // The state lets the start through to the service, so the refusal has to come from the
    // service's failing answer and not from the dashboard's own check.
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Idle);
    Open();
    Ping();
    const struct {
        const char* service;
        // Both rows arrive as the same RCF error. Besides its text, the waiting scan is marked by
        // this value; 0 stands for a plain refusal.
        int subSystemError;
        const wchar_t* title;
        // A refusal's text is put behind "The scan was not started: " as it came. The waiting text
        // stands alone, so it gets a capital letter and a full stop.
        const wchar_t* text;
    } rows[] = {
        {"the scan could not be recorded", 0, L"The scan was not started",
         L"The scan was not started: the scan could not be recorded"},
        {"another scan has the scanner: yours waits its turn and starts by itself when it comes (1 scan waits before "
         "it)",
         CorvaneServiceKernel::ScanWaitsItsTurnError, L"The scan waits its turn",
         L"Another scan has the scanner: yours waits its turn and starts by itself when it comes (1 scan waits before "
         L"it)."},
    };
    // The records are not cleared between the rows, so the count goes on: 1 after the first row, 2
    // after the second.
    std::size_t starts = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.service);
        // Set anew in each row, so the same call fails with that row's text and mark.
        fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
            RCF::RcfError_UserException, row.service, row.subSystemError);
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        ASSERT_TRUE(Click(L"Home", L"#home-scan-now"));
        EXPECT_EQ(
            CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
            ++starts);
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), row.title);
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), row.text);
        // A scan that was turned down or has to wait still brings up the scan feature, with the
        // box on top of it.
        EXPECT_TRUE(IsShown(L"ScanCoordinator"));
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
        EXPECT_EQ(ShownLightBox(), "none");
    }
}

// Clicks the update link in three states of the updater and separates two effects: the call that
// starts an update and the page that shows it.
TEST_F(HomeTest, TheManualUpdateStartsOnlyWhenTheUpdaterIsFree) {
    std::int32_t state = 0;
    fake_->On<IRpcDefinitionsUpdater::Method::State>(
        [&] { return static_cast<CorvaneDefinitionsUpdater::State::Enum>(state); });
    Open();
    Ping();
    for (std::int32_t row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        state = row;
        fake_->ClearRecords();
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        ASSERT_TRUE(Click(L"Home", L"#home-manual-definitions-update"));
        // Only state 2 lets the update start. In the other two no call may be sent, yet the
        // definitions page comes up all the same.
        EXPECT_EQ(CountCalls<IRpcDefinitionsUpdater::Method::Start>(), row == 2 ? 1u : 0u);
        EXPECT_TRUE(IsShown(L"ScanComputerDefinitions"));
        EXPECT_TRUE(IsShown(L"ScanCoordinator"));
    }
}

TEST_F(HomeTest, APromotionOpensOnlyAReachableWebAddress) {
    // A port that listens, and one that was closed.
    const LoopbackPort listening(true), closedPort(false);
    // Both addresses are real ones on this machine, so whether a promotion can be reached is found
    // out by an actual attempt and needs no outside network.
    const std::wstring open = listening.HostAndPort();
    const std::wstring closed = closedPort.HostAndPort();

    std::wstring detail;
    // The address is read at every question, so a row only has to set detail before the promotion
    // is chosen.
    fake_->On<IRpcPromo::Method::CurrentPromo>([&](Promo& promo) {
        promo.Short = L"<b>Half price</b>";
        promo.DetailUrl = detail;
        return true;
    });
    Open();
    Ping();
    EXPECT_EQ(Element(L"Home", L"#home-promo-description")->GetHtml(), L"<b>Half price</b>");
    // Three ways to fail and one to pass. The first has a good scheme but nothing listening, the
    // second and third have a listening port but the wrong scheme or none. Each thus fails for one
    // reason alone, and the last row has neither fault.
    const struct {
        std::wstring address;
        bool opened;
    } rows[] = {{L"http://" + closed + L"/offer", false},
                {L"file://" + open + L"/etc/passwd", false},
                {open + L"/offer", false},
                {L"http://" + open + L"/offer", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.address));
        detail = row.address;
        Calls();
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        // The promotion is not pending here: its item is not shown, so the view hears of the choice directly.
        View().MenuItemClick(Element(L"Home", L"#home-promo-menu-view"));
        // The choice may be worked off by the loop after the call has returned, so the checks wait
        // until nothing is left to do.
        RunUntilIdle();
        if (row.opened) {
            EXPECT_EQ(Element(L"NotificationCenterPromoContent", L"#notification-center-promo-address")->GetText(),
                      row.address);
            EXPECT_TRUE(IsShown(L"NotificationCenterPromo"));
            EXPECT_EQ(ShownLightBox(), "none");
        } else {
            EXPECT_FALSE(IsShown(L"NotificationCenterPromo"));
            EXPECT_EQ(ShownLightBox(), "NoInternetConnection");
            // Closed here so that the next row does not start under this row's box.
            Window().HideNoInternetConnection();
        }
        // Checked in every row, the good address included: that one is opened on the program's own
        // promotion page, and nothing is handed to the shell.
        EXPECT_TRUE(shell_->opened.empty());
    }
}

// Clicks the same element twice and changes only the service's list of incompatible programs in
// between, so the list alone decides which box comes up.
TEST_F(HomeTest, ANotInstalledFeatureAsksForInstallationOrListsTheProgramsInTheWay) {
    std::vector<Incompatible> found;
    fake_->On<IRpcIncompatibles::Method::GetIncompatibles>(
        [&](std::vector<Incompatible>& incompatibles) { incompatibles = found; });
    fake_->Reply<IRpcWebProtection::Method::Installed>(false);
    Open();
    Ping();
    // Not installed: no further question.
    EXPECT_EQ(Block(L"web-protection"), "off not-installed");
    // A module that is not installed is not asked whether it has started or is on. The counts
    // cover everything since the start, so neither the loading of the page nor the connection
    // asked either.
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Initialized>(), 0u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Enabled>(), 0u);

    ASSERT_TRUE(Click(L"Home", L"#home-web-protection-not-installed"));
    EXPECT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
    Window().HideFeatureInstallConfirmation();
    // The entry's content does not matter. A list that is not empty is enough to turn the offer to
    // install into the list of programs in the way.
    found.resize(1);
    ASSERT_TRUE(Click(L"Home", L"#home-web-protection-not-installed"));
    EXPECT_EQ(ShownLightBox(), "CompatibilityIssues");
}

// Makes two modules fail as a whole while real-time protection answers, then checks that the
// dashboard fills in what it can, logs each failure once and neither connects again nor shows a
// box.
TEST_F(HomeTest, BlocksOfModulesTheServiceLacksKeepThePageFileAndTheRestIsFilled) {
    // As the service answers for a module it has not built: every call but Identify fails.
    // Every method but Identify answers as a service without the feature does.
    using Center = IRpcNotificationCenter::Method;
    // Failed by id, which lets one loop cover methods with different arguments and results. A
    // method added to the interface has to be added here too, or it would not fail like the rest.
    for (const std::int32_t id : {Center::Actual::id, Center::Action::id, Center::Postponed::id, Center::Ignored::id,
                                  Center::Dismissed::id, Center::ActualNotificationsCountIncludePostponed::id,
                                  Center::ActualNotificationsCount::id, Center::ProtectionStatus::id})
        fake_->Fail<IRpcNotificationCenter>(id, 39, "feature not available");
    using Promos = IRpcPromo::Method;
    for (const std::int32_t id :
         {Promos::CheckForPromo::id, Promos::CurrentPromo::id, Promos::SetCurrentPromoDismissed::id,
          Promos::GetCurrentPromoDismissed::id, Promos::SetCurrentPromoShowed::id, Promos::GetCurrentPromoShowed::id})
        fake_->Fail<IRpcPromo>(id, 39, "feature not available");
    // These answers stay good next to the failing ones: the block has to read "on enabled", which
    // shows that a failure earlier in the filling does not stop the rest.
    fake_->Reply<IRpcRealTimeProtection::Method::Installed>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    // Connected before the page loads: it fills itself once, on load.
    Ping();
    Open();
    EXPECT_TRUE(Drawn(L"#home-protection-summary"));
    // The count could not be read, so the counter stays empty; it must not say 0 notifications,
    // which would be a statement nobody made.
    EXPECT_EQ(Text(L"#home-pending-notifications-count"), L"");
    EXPECT_EQ(Block(L"real-time-protection"), "on enabled");
    EXPECT_EQ(Text(L"#home-last-scan"), L"N/A");
    const auto lines = logger_->Find(4000, L"RCF::RemoteException:");
    std::vector<std::string> functions;
    for (const auto& line : lines) functions.push_back(line.function);
    // Counted by function, since other parts of the tree may log their own failures. One line each
    // means that the page filled itself once and did not try again.
    EXPECT_EQ(std::count(functions.begin(), functions.end(), "CorvaneDesktop::Presenter::Home::UpdateNotifications"),
              1);
    EXPECT_EQ(std::count(functions.begin(), functions.end(), "CorvaneDesktop::Presenter::Home::UpdatePromo"), 1);
    // The connection stays: no second start.
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
    EXPECT_EQ(ShownLightBox(), "none");
}

// Covers the two ways in which the dashboard changes something at the service: the notifications'
// menu items, which send a kind and an action, and the switches, which send the new state to one
// feature.
TEST_F(HomeTest, MenuItemsSendTheirActionsAndTheSwitchesTheirFeaturesState) {
    Ping();
    Open();
    // The numbers are the kind and the action as the service receives them. Each warning sends 1
    // for fix, 2 for remind later and 3 for ignore; dismissing the promotion or the notice sends
    // 4. The two view items are not in the table, so it has 17 rows for 19 items.
    const struct {
        IHome::Menu item;
        int type, action;
        const char* lightBox;
    } menus[] = {
        {IHome::DefinitionsOutOfDateFixClicked, 2, 1, "NoDefinitions"},
        {IHome::DefinitionsOutOfDateRemindLaterClicked, 2, 2, "none"},
        {IHome::DefinitionsOutOfDateIgnoreClicked, 2, 3, "none"},
        {IHome::AutomaticDefinitionsUpdateDisabledFixClicked, 3, 1, "none"},
        {IHome::AutomaticDefinitionsUpdateDisabledRemindLaterClicked, 3, 2, "none"},
        {IHome::AutomaticDefinitionsUpdateDisabledIgnoreClicked, 3, 3, "none"},
        {IHome::RealTimeProtectionDisabledFixClicked, 4, 1, "none"},
        {IHome::RealTimeProtectionDisabledRemindLaterClicked, 4, 2, "none"},
        {IHome::RealTimeProtectionDisabledIgnoreClicked, 4, 3, "none"},
        {IHome::EmailProtectionDisabledFixClicked, 5, 1, "none"},
        {IHome::EmailProtectionDisabledRemindLaterClicked, 5, 2, "none"},
        {IHome::EmailProtectionDisabledIgnoreClicked, 5, 3, "none"},
        // Fixing an old scan: no results pending, so the action is sent, and the scan feature comes up.
        {IHome::SystemScanOldFixClicked, 8, 1, "none"},
        {IHome::SystemScanOldRemindLaterClicked, 8, 2, "none"},
        {IHome::SystemScanOldIgnoreClicked, 8, 3, "none"},
        {IHome::PromoDismissClicked, 9, 4, "none"},
        {IHome::NoticeDismissClicked, 11, 4, "none"},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.item);
        fake_->ClearRecords();
        // Only the first row opens this box. Hiding it before every row lets the later ones expect
        // "none".
        Window().HideNoDefinitions();
        // Reads all actions sent since the records were cleared, so the comparison below fails on
        // a second action as well as on a wrong one.
        const auto actions = [&] {
            std::vector<std::tuple<int, int>> calls;
            for (const auto& call : ArgumentsOf<IRpcNotificationCenter::Method::Action>())
                calls.emplace_back(std::get<0>(call), std::get<1>(call));
            return calls;
        };
        // Straight to the view: the items are in notifications not shown.
        View().MenuItemClick(Element(L"Home", MenuSelectors[menu.item]));
        RunUntilIdle();
        EXPECT_EQ(actions(), (std::vector<std::tuple<int, int>>{{menu.type, menu.action}}));
        EXPECT_EQ(ShownLightBox(), menu.lightBox);
        if (menu.item == IHome::SystemScanOldFixClicked) {
            EXPECT_TRUE(IsShown(L"ScanCoordinator"));
        }
    }

    // Each switch sends its own feature's new state.
    fake_->Reply<IRpcRealTimeProtection::Method::Installed>(true);
    const struct {
        const wchar_t* selector;
        const char* interfaceName;
        bool enable;
    } switches[] = {{L"#home-real-time-protection-enabled", "IRpcRealTimeProtection", false},
                    {L"#home-real-time-protection-disabled", "IRpcRealTimeProtection", true},
                    {L"#home-web-protection-enabled", "IRpcWebProtection", false},
                    {L"#home-web-protection-disabled", "IRpcWebProtection", true},
                    {L"#home-email-protection-enabled", "IRpcEmailProtection", false},
                    {L"#home-email-protection-disabled", "IRpcEmailProtection", true},
                    {L"#home-network-protection-enabled", "IRpcNetworkProtection", false},
                    {L"#home-network-protection-disabled", "IRpcNetworkProtection", true}};
    for (const auto& row : switches) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.selector));
        fake_->ClearRecords();
        View().ButtonClick(Element(L"Home", row.selector));
        RunUntilIdle();
        // The four methods belong to four interfaces, so the id alone may not tell them apart.
        // Interface and id are therefore matched as a pair.
        const std::vector<FakeService::CallId> enables =
            FakeService::CallIds<IRpcRealTimeProtection::Method::Enable, IRpcWebProtection::Method::Enable,
                                 IRpcEmailProtection::Method::Enable, IRpcNetworkProtection::Method::Enable>();
        const auto isEnable = [&](const FakeService::Record& record) {
            return record.kind == FakeService::Record::Kind::Call &&
                   std::find(enables.begin(), enables.end(),
                             FakeService::CallId(record.interfaceName, record.methodId)) != enables.end();
        };
        // Gathers the Enable calls of all four features, not just the expected one, so a switch
        // that also reached another feature would fail.
        std::vector<std::string> sent;
        for (const FakeService::Record& record : fake_->Records())
            if (isEnable(record)) sent.push_back(record.interfaceName);
        EXPECT_EQ(sent, std::vector<std::string>{row.interfaceName});
        const auto enabled = [&]() -> bool {
            for (const FakeService::Record& record : fake_->Records())
                if (record.interfaceName == row.interfaceName && isEnable(record))
                    return std::get<0>(std::any_cast<std::tuple<bool>>(record.arguments));
            // With no call found this gives the opposite of what the row expects, so a missing
            // call fails the check and cannot pass by chance.
            return !row.enable;
        };
        EXPECT_EQ(enabled(), row.enable);
    }
}

// The fallback texts and the counter are written by the dashboard's code and not by the page file,
// so a change of language has to make the dashboard write them again. The test goes to German and
// back and looks at the same three texts.
TEST_F(HomeTest, ALanguageChangeWritesTheDashboardsOwnTextsAgain) {
    std::uint64_t count = 1;
    fake_->On<IRpcNotificationCenter::Method::ActualNotificationsCount>([&] { return count; });
    // Done before the page is opened, so the first texts are already written with the catalogues
    // known.
    LoadLocalization();
    Ping();
    Open();
    EXPECT_EQ(Text(L"#home-last-scan"), L"N/A");
    EXPECT_EQ(Text(L"#home-number-of-signatures"), L"N/A");
    EXPECT_EQ(Text(L"#home-pending-notifications-count"), L"You have 1 pending notification");
    // The count changes together with the language. "Sie haben 2 Meldungen" therefore shows two
    // things: the number was asked for again, and n = 2 picked the second German form.
    count = 2;
    // Locale 1 brings the German texts and 0, further down, the ones written in the code. The loop
    // has to run after each change before the texts are read.
    CorvaneDesktop::Main::Instance()->LocalizationDirector()->SetCurrentLocale(1);
    RunUntilIdle();
    EXPECT_EQ(Text(L"#home-last-scan"), L"k. A.");
    EXPECT_EQ(Text(L"#home-number-of-signatures"), L"k. A.");
    EXPECT_EQ(Text(L"#home-pending-notifications-count"), L"Sie haben 2 Meldungen");
    CorvaneDesktop::Main::Instance()->LocalizationDirector()->SetCurrentLocale(0);
    RunUntilIdle();
    EXPECT_EQ(Text(L"#home-last-scan"), L"N/A");
}

// The dashboard's switches against a service that refuses or fails: the box says so, and the switch stays.
// What the user's standing refuses, by each switch's row (AdministratorIf(SwitchesOff)), is not offered: for a user
// who is no administrator each protection that is on has its "Turn off" disabled, with the line saying who may and
// what it changes; one that is off offers "Turn on"; an administrator is offered both.
TEST_F(HomeTest, AProtectionThatIsOnIsNotOfferedToBeTurnedOffByAUserWhoIsNoAdministrator) {
    const std::map<std::wstring, const wchar_t*> lines = {
        {L"real-time-protection", L"Only an administrator of this computer can turn off real-time protection."},
        {L"web-protection", L"Only an administrator of this computer can turn off web protection."},
        {L"email-protection", L"Only an administrator of this computer can turn off e-mail protection."},
        {L"network-protection", L"Only an administrator of this computer can turn off network protection."}};
    // Web protection alone is switched during the test, so it alone answers from a variable. The
    // other features keep a fixed answer of true.
    bool webOn = true;
    fake_->Reply<IRpcRealTimeProtection::Method::Installed>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    fake_->Reply<IRpcWebProtection::Method::Installed>(true);
    fake_->Reply<IRpcWebProtection::Method::Initialized>(true);
    fake_->On<IRpcWebProtection::Method::Enabled>([&] { return webOn; });
    fake_->Reply<IRpcEmailProtection::Method::Installed>(true);
    fake_->Reply<IRpcEmailProtection::Method::Initialized>(true);
    fake_->Reply<IRpcEmailProtection::Method::Enabled>(true);
    fake_->Reply<IRpcNetworkProtection::Method::Installed>(true);
    fake_->Reply<IRpcNetworkProtection::Method::Initialized>(true);
    fake_->Reply<IRpcNetworkProtection::Method::Enabled>(true);
    // Answered before the first Ping(), so the page already knows the user's standing when it
    // loads.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    Ping();
    Open();
    const auto line = [this](const std::wstring& feature) {
        return Element(L"Home", L"#home-" + feature + L"-administrator-only");
    };
    for (const auto& [feature, words] : lines) {
        SCOPED_TRACE(StringHelper::ToNarrow(feature));
        const auto turnOff = Element(L"Home", L"#home-" + feature + L"-enabled");
        EXPECT_EQ(Block(feature), "on enabled");
        EXPECT_TRUE(turnOff->IsDisabled());
        EXPECT_EQ(line(feature)->GetText(), words);
        EXPECT_FALSE(line(feature)->HasAttribute("hidden"));
        // Ties the explanation to the disabled button for a screen reader. The attribute takes the
        // element's id, so it has no "#" in front.
        EXPECT_EQ(turnOff->GetAttribute("aria-describedby"), L"home-" + feature + L"-administrator-only");
    }
    // Cleared before the refused click. As nothing else turns web protection on or off until then,
    // the later check finds exactly the one call of the "Turn on" button.
    fake_->ClearRecords();
    EXPECT_FALSE(Click(L"Home", L"#home-web-protection-enabled")) << "a disabled control takes no click";
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Enable>(), 0u);

    // Web protection off (an administrator turned it off): "Turn on" is everyone's, and no line is shown.
    webOn = false;
    // The service's answer and the signal both say off, so the block has to show it whichever of
    // the two the page goes by.
    Emit<IRpcWebProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(Block(L"web-protection"), "off disabled");
    EXPECT_FALSE(Element(L"Home", L"#home-web-protection-disabled")->IsDisabled());
    EXPECT_TRUE(line(L"web-protection")->HasAttribute("hidden"));
    ASSERT_TRUE(Click(L"Home", L"#home-web-protection-disabled"));
    EXPECT_EQ((ArgumentsOf<IRpcWebProtection::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));

    // An administrator's connection offers every way, with no line.
    webOn = true;
    // The new standing comes with a new connection: the service goes, the first Ping() notices it,
    // and the Ping() after Start() connects again. webOn is set back before that, so all four
    // blocks are on and a "Turn off" that is still disabled could only come from the user's
    // standing.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    for (const auto& [feature, words] : lines) {
        SCOPED_TRACE(StringHelper::ToNarrow(feature));
        // The same buttons that were disabled above are now offered, although the features' states
        // are the same as at the start: the standing is the only difference.
        EXPECT_FALSE(Element(L"Home", L"#home-" + feature + L"-enabled")->IsDisabled());
        EXPECT_TRUE(line(feature)->HasAttribute("hidden"));
    }
}

// Hiding a warning that protection is down is an administrator's (the notification center's Action row): for a user
// who is no administrator the notifications' "Remind me later" and "Ignore" are disabled, the line above them saying
// who may, while each fix and a promotion's or notice's dismissal stay offered; an administrator is offered all.
TEST_F(HomeTest, AUserWhoIsNoAdministratorIsNotOfferedToHideAWarningThatProtectionIsDown) {
    // One pending notification is enough to bring up the list that holds the menus and the
    // explaining line.
    fake_->Reply<IRpcNotificationCenter::Method::ActualNotificationsCount>(1);
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    Ping();
    Open();
    const auto refused = [this] {
        std::string items;
        // Writes one character for each item in the order of IHome::Menu, 'x' for disabled and '.'
        // for offered, so a single comparison covers the whole menu. Five warnings with 3 items
        // and two others with 2 give 19 characters, and ".xx" reads as: fix offered, the other two
        // not.
        for (std::size_t i = 0; i < IHome::MenuCount; ++i)
            items += Element(L"Home", MenuSelectors[i])->IsDisabled() ? 'x' : '.';
        return items;
    };
    // In the order of IHome::Menu: fix, remind later, ignore of each warning; view and dismiss of the others.
    EXPECT_EQ(refused(), ".xx.xx.xx.xx.xx....");
    const auto line = Element(L"Home", L"#home-notifications-administrator-only");
    EXPECT_FALSE(line->HasAttribute("hidden"));
    EXPECT_EQ(line->GetText(),
              L"Only an administrator of this computer can put off, ignore or dismiss a warning that protection is "
              L"down.");

    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    // Raised after the new connection and before the items are read, so the notifications have
    // been filled in under the new standing.
    Emit<IRpcNotificationCenterSignal::Method::Changed>();
    EXPECT_EQ(refused(), "...................");
    EXPECT_TRUE(line->HasAttribute("hidden"));
}

TEST_F(HomeTest, ASwitchTheServiceRefusesOrFailsIsToldAndStays) {
    // The methods are template arguments, so they cannot be put into a table as values. Each
    // feature brings two functions instead: one makes its Enable fail, the other makes its block
    // start as switched on.
    const struct {
        const char* name;
        const wchar_t* feature;
        std::function<void(FakeService::FakeService&, int, const char*)> fail;
        std::function<void(FakeService::FakeService&)> on;
    } features[] = {
        {"real-time", L"real-time-protection",
         [](FakeService::FakeService& f, int error, const char* text) {
             f.Fail<IRpcRealTimeProtection::Method::Enable>(error, text);
         },
         [](FakeService::FakeService& f) {
             f.Reply<IRpcRealTimeProtection::Method::Installed>(true);
             f.Reply<IRpcRealTimeProtection::Method::Initialized>(true);
             f.Reply<IRpcRealTimeProtection::Method::Enabled>(true);
         }},
        {"web", L"web-protection",
         [](FakeService::FakeService& f, int error, const char* text) {
             f.Fail<IRpcWebProtection::Method::Enable>(error, text);
         },
         [](FakeService::FakeService& f) {
             f.Reply<IRpcWebProtection::Method::Installed>(true);
             f.Reply<IRpcWebProtection::Method::Initialized>(true);
             f.Reply<IRpcWebProtection::Method::Enabled>(true);
         }},
        {"e-mail", L"email-protection",
         [](FakeService::FakeService& f, int error, const char* text) {
             f.Fail<IRpcEmailProtection::Method::Enable>(error, text);
         },
         [](FakeService::FakeService& f) {
             f.Reply<IRpcEmailProtection::Method::Installed>(true);
             f.Reply<IRpcEmailProtection::Method::Initialized>(true);
             f.Reply<IRpcEmailProtection::Method::Enabled>(true);
         }},
        {"network", L"network-protection",
         [](FakeService::FakeService& f, int error, const char* text) {
             f.Fail<IRpcNetworkProtection::Method::Enable>(error, text);
         },
         [](FakeService::FakeService& f) {
             f.Reply<IRpcNetworkProtection::Method::Installed>(true);
             f.Reply<IRpcNetworkProtection::Method::Initialized>(true);
             f.Reply<IRpcNetworkProtection::Method::Enabled>(true);
         }},
    };
    // All four are on before the page loads, so every block has a "Turn off" to click and a face
    // that must stay.
    for (const auto& feature : features) feature.on(*fake_);
    Ping();
    Open();
    // The kind of error decides what the user reads. AccessDenied gives the program's own
    // sentence, and the service's text is kept out of the box. UserException passes the service's
    // text on, with a capital letter and a full stop added, behind "The change was not made."
    const struct {
        int error;
        const char* serviceText;
        const wchar_t* title;
        const wchar_t* shown;
    } failures[] = {
        {RCF::RcfError_AccessDenied, "IRpcX::Enable needs an administrator", L"Warning!",
         L"Only an administrator of this computer can turn off or lower this protection."},
        {RCF::RcfError_UserException, "the engine is being replaced", L"Error",
         L"The change was not made. The engine is being replaced."},
    };
    for (const auto& feature : features) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(feature.name) + " " + failure.serviceText);
            // Also checks the row before: if a failed switch had changed the block, the test would
            // stop here and not go on with a click on a hidden button.
            ASSERT_EQ(Block(feature.feature), "on enabled");
            feature.fail(*fake_, failure.error, failure.serviceText);
            // Emptied before the click, so that exactly one line is expected for it.
            logger_->Clear();
            ASSERT_TRUE(Click(L"Home", L"#home-" + std::wstring(feature.feature) + L"-enabled"));
            EXPECT_EQ(ShownLightBox(), "MessageBox");
            EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), failure.title);
            EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), failure.shown);
            // The service's own words go into the log in both cases, also where the box leaves
            // them out. A refusal is logged under 3000 and a failure under 4000.
            EXPECT_EQ(logger_
                          ->Find(failure.error == RCF::RcfError_AccessDenied ? 3000 : 4000,
                                 StringHelper::ToWide(failure.serviceText))
                          .size(),
                      1u);
            EXPECT_EQ(Block(feature.feature), "on enabled");
            ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
            EXPECT_EQ(ShownLightBox(), "none");
        }
    }
    // The connection stays up through all of it.
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
}

// The headline and its button follow the one judgement; the header keeps the service's own status word.
TEST_F(HomeTest, TheHeadlineTellsTheMostImportantConcernAndItsButtonFixesIt) {
    std::int32_t scannerState = 0;
    bool realTimeOn = true;
    fake_->On<IRpcScanner::Method::CurrentState>(
        [&] { return static_cast<CorvaneScanner::State::Enum>(scannerState); });
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    fake_->On<IRpcScanner::Method::DatabaseInfo>([](std::uint32_t& count, std::wstring&) { count = 4711; });
    fake_->Reply<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        std::wstring(L"2024-03-02 08:00:00"));
    fake_->Reply<IRpcNotificationCenter::Method::ProtectionStatus>(ProtectionStatus::Active);
    fake_->Reply<IRpcRealTimeProtection::Method::Installed>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->On<IRpcRealTimeProtection::Method::Enabled>([&] { return realTimeOn; });
    Ping();
    Open();
    const auto headline = [this] { return Text(L"#home-protection-headline"); };
    const auto state = [this] { return Element(L"Home", L"#home-protection-summary")->GetAttribute("state"); };
    // The starting point, to which the test returns after the first two concerns: every fact the
    // judgement reads is good, so there is no button.
    EXPECT_EQ(headline(), L"Your computer is protected");
    EXPECT_EQ(state(), L"protected");
    EXPECT_FALSE(Drawn(L"#home-protection-fix"));

    // A scan found threats: the headline names them, the button leads to them.
    scannerState = 3;
    // The signal carries only the report's id, so the page has to ask for the scanner's state.
    // That is why the state is set before the signal is raised.
    Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{5});
    EXPECT_EQ(headline(), L"Threats found by your last scan wait to be cleaned");
    EXPECT_EQ(state(), L"attention");
    ASSERT_TRUE(Drawn(L"#home-protection-fix"));
    EXPECT_EQ(Text(L"#home-protection-fix"), L"Review threats");
    // The two attributes may differ: the service still answers Active, while the judgement already
    // asks for attention.
    EXPECT_EQ(WindowDocument()->QuerySelector(L"#application-body")->GetAttribute("protection-status"), L"Active");
    // The header follows the headline, not the service's word alone.
    EXPECT_EQ(WindowDocument()->QuerySelector(L"#application-body")->GetAttribute("judgement"), L"attention");
    ASSERT_TRUE(Click(L"Home", L"#home-protection-fix"));
    EXPECT_TRUE(IsShown(L"ScanSummary"));
    EXPECT_TRUE(IsShown(L"ScanCoordinator"));

    // Cleaned: protected again.
    scannerState = 0;
    // The same report as above is told to be cleaned, and again the state is changed first.
    Emit<IRpcScannerSignal::Method::CleanDone>(std::uint64_t{5});
    EXPECT_EQ(headline(), L"Your computer is protected");
    EXPECT_EQ(WindowDocument()->QuerySelector(L"#application-body")->GetAttribute("judgement"), L"protected");
    EXPECT_FALSE(Drawn(L"#home-protection-fix"));

    // Real-time protection switched off elsewhere: the button turns it on again.
    realTimeOn = false;
    Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(headline(), L"Real-time protection is off");
    EXPECT_EQ(Text(L"#home-protection-fix"), L"Turn on");
    fake_->ClearRecords();
    // The earlier button led to the scan summary, so home has to be brought back before its button
    // can be clicked.
    ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    ASSERT_TRUE(Click(L"Home", L"#home-protection-fix"));
    EXPECT_EQ((ArgumentsOf<IRpcRealTimeProtection::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));
    // The click only sends Enable(true); the fake does not change its own answers. The test
    // therefore sets the new state and raises the signal itself, as the service would.
    realTimeOn = true;
    Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(true);
    EXPECT_EQ(headline(), L"Your computer is protected");

    // The service's own word, when nothing else names the concern, with the notifications behind the button.
    fake_->Reply<IRpcNotificationCenter::Method::ProtectionStatus>(ProtectionStatus::AtRisk);
    // All other facts are good at this point, so the headline can only come from the service's
    // status. The signal is needed, as the status is not told by itself.
    Emit<IRpcNotificationCenterSignal::Method::Changed>();
    EXPECT_EQ(headline(), L"Your computer is at risk");
    EXPECT_EQ(WindowDocument()->QuerySelector(L"#application-body")->GetAttribute("protection-status"), L"AtRisk");
    ASSERT_TRUE(Click(L"Home", L"#home-protection-fix"));
    EXPECT_TRUE(IsShown(L"NotificationCenter"));
}

// The summary follows every scan that ends, another user's too (an administrator's desktop hears of them all), and
// says whose it shows; "Review threats" opens the user's own last report with its threats waiting, asked of the
// service anew, not the scan the summary followed last.
TEST_F(HomeTest, ReviewThreatsOpensTheUsersOwnWaitingThreatsNotAnotherUsersScanTheSummaryFollowed) {
    using CorvaneServiceKernel::ScannerHistoryInfectedObject;
    const std::uint64_t own = 5, others = 9;
    // A report with no entry counts as empty: looking up report 9 makes an empty list, which is
    // why the other user's scan says "No threats found".
    std::map<std::uint64_t, std::vector<ScannerHistoryInfectedObject>> objects;
    for (const wchar_t* path : {L"/root/a.com", L"/root/b.com"}) {
        ScannerHistoryInfectedObject object;
        // Taken from the size before the object is added, so the two objects get the ids 1 and 2.
        object.Id = objects[own].size() + 1;
        object.ObjectPath = path;
        object.ThreatName = L"EICAR-Test-File";
        object.ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
        object.ScanAction = CorvaneAntiMalwareEngine::ScanAction::Default;
        objects[own].push_back(object);
    }
    fake_->On<IRpcScannerHistory::Method::QueryReport>(
        [&](std::uint64_t id, CorvaneServiceKernel::ScannerHistoryReport& report) {
            report.Id = id;
            report.EndTime = L"20240302T080000";
            // The user's id decides whose scan it is. Report 5 carries this process's own, so its
            // line about who started it stays hidden; report 9 carries another, which the summary
            // shows by name.
            report.StartedBy = id == own ? static_cast<std::uint32_t>(::getuid()) : 65534u;
            // Fills the report's counts from the same list that the query below hands out page by
            // page, so counts and rows cannot disagree.
            FakeService::CountByFate(report, objects[id]);
        });
    fake_->On<IRpcScannerHistory::Method::QueryInfectedObjectsByFate>(
        [&](std::uint64_t id, std::uint32_t fates, std::uint64_t offset, std::uint64_t limit,
            std::vector<ScannerHistoryInfectedObject>& page) {
            FakeService::PageByFate(objects[id], fates, offset, limit, page);
        });
    // Names the user's own report throughout, also after the other scan has ended. The summary
    // follows the signal to report 9, while a fresh question leads back to 5.
    fake_->On<IRpcScannerHistory::Method::LastReportId>([&](std::uint64_t& report) {
        report = own;
        return true;
    });
    // Stays the same for the whole test, so the dashboard offers "Review threats" even after the
    // other user's scan found nothing.
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::ThreatsPending);
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    Open();
    const auto summary = [this](const wchar_t* selector) { return Element(L"ScanSummary", selector); };
    ASSERT_EQ(summary(L"#scan-summary-verdict")->GetText(), L"2 threats found") << "the user's own, at the start";
    EXPECT_TRUE(summary(L"#scan-summary-started-by")->HasAttribute("hidden"));

    // Nobody's scan ends, having found nothing: the summary follows it and says whose it is.
    Emit<IRpcScannerSignal::Method::ScanDone>(others);
    EXPECT_EQ(summary(L"#scan-summary-verdict")->GetText(), L"No threats found");
    EXPECT_FALSE(summary(L"#scan-summary-started-by")->HasAttribute("hidden"));
    EXPECT_EQ(summary(L"#scan-summary-started-by")->GetText(), L"This scan was started by another user: nobody");

    ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    ASSERT_EQ(Text(L"#home-protection-fix"), L"Review threats");
    // Earlier steps have asked this too, so the number is taken just before the click. The one
    // more counted below is the click's.
    const std::size_t asked = CountCalls<IRpcScannerHistory::Method::LastReportId>();
    ASSERT_TRUE(Click(L"Home", L"#home-protection-fix"));
    EXPECT_TRUE(IsShown(L"ScanSummary"));
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::LastReportId>(), asked + 1) << "the user's own report asked for";
    EXPECT_EQ(summary(L"#scan-summary-verdict")->GetText(), L"2 threats found");
    EXPECT_TRUE(summary(L"#scan-summary-started-by")->HasAttribute("hidden"));
}

// The status area for each state of the one judgement: the state in words, the one button that fixes it (its text,
// and what a click on it does), and the area's kind for the style. Each row starts from a computer with nothing
// to tell and changes the facts of its state alone.
TEST_F(HomeTest, TheStatusAreaSaysEachStateOfTheJudgementAndOffersTheButtonThatFixesIt) {
    // What the service answers, changed by each row.
    struct Facts {
        // The defaults describe a computer with nothing to tell: signatures, a last scan, every
        // feature on and the status Active. All handlers read this one object when they are
        // called, so a fresh Facts resets every answer at once. A new fact needs a default that
        // raises no concern, or the "protected" row would fail.
        std::int32_t scannerState = 0;
        std::uint32_t signatures = 4711;
        std::wstring lastScan = L"2024-03-02 08:00:00";
        ProtectionStatus::Enum status = ProtectionStatus::Active;
        // A kind that is not set reads as false, so a row names only the one notification it
        // needs.
        std::map<NotificationType::Enum, bool> actual;
        // Installed, initialised and enabled, in the order real-time, web, e-mail, network.
        bool installed[4] = {true, true, true, true}, initialized[4] = {true, true, true, true},
             enabled[4] = {true, true, true, true};
        bool lastReportStopped = false;
        // The threats earlier reports hold that remain, as the service counts them.
        std::uint64_t remaining = 0;
    } facts;
    fake_->On<IRpcScannerHistory::Method::LastReportId>([&](std::uint64_t& report) {
        // There is a last report only in the row with the stopped scan. Elsewhere the judgement
        // has to make do with the time in lastScan.
        report = 4;
        return facts.lastReportStopped;
    });
    fake_->On<IRpcScannerHistory::Method::QueryReport>([&](std::uint64_t& id, ScannerHistoryReport& report) {
        report.Id = id;
        report.End = facts.lastReportStopped ? ScannerHistoryReport::Stopped : ScannerHistoryReport::Whole;
    });
    // The stopped scan's report is listed, as the service lists it, though its last scan leaves it out.
    const auto listed = [&]() -> std::uint64_t { return facts.remaining == 0 ? (facts.lastReportStopped ? 1 : 0) : 2; };
    // The number listed follows from the facts: 0 in most rows, 1 when the last scan was stopped,
    // and 2 as soon as a threat remains.
    fake_->On<IRpcScannerHistory::Method::ReportsCount>(listed);
    fake_->On<IRpcScannerHistory::Method::QueryReports>(
        [&](std::uint64_t& offset, std::uint64_t&, std::vector<ScannerHistoryReport>& reports) {
            // Ids start at 1, so offset 0 begins with report 1 and offset 1 with report 2. The
            // limit is not looked at, as there are at most two reports.
            for (std::uint64_t id = offset + 1; id <= listed(); ++id) {
                ScannerHistoryReport report;
                report.Id = id;
                reports.push_back(report);
            }
        });
    fake_->On<IRpcScannerHistory::Method::RemainingThreatsCount>([&] { return facts.remaining; });
    fake_->On<IRpcScanner::Method::CurrentState>(
        [&] { return static_cast<CorvaneScanner::State::Enum>(facts.scannerState); });
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    fake_->On<IRpcScanner::Method::DatabaseInfo>(
        [&](std::uint32_t& count, std::wstring&) { count = facts.signatures; });
    fake_->On<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        [&](CorvaneCommon::ScanType::Enum&) { return facts.lastScan; });
    fake_->On<IRpcNotificationCenter::Method::ProtectionStatus>([&] { return facts.status; });
    fake_->On<IRpcNotificationCenter::Method::Actual>([&](NotificationType::Enum& type) { return facts.actual[type]; });
    // In this state the updater takes a start. The two rows with "Update definitions" rely on
    // that, since they expect exactly one.
    fake_->Reply<IRpcDefinitionsUpdater::Method::State>(CorvaneDefinitionsUpdater::State::Checking);
// A macro, because each interface is a type of its own and its number has to pick the same place
// in all three arrays. The handlers look into facts when they are asked, so a row's change counts
// without setting them again.
#define HOME_TEST_FEATURE(I, n)                                              \
    fake_->On<I::Method::Installed>([&] { return facts.installed[n]; });     \
    fake_->On<I::Method::Initialized>([&] { return facts.initialized[n]; }); \
    fake_->On<I::Method::Enabled>([&] { return facts.enabled[n]; });
    HOME_TEST_FEATURE(IRpcRealTimeProtection, 0)
    HOME_TEST_FEATURE(IRpcWebProtection, 1)
    HOME_TEST_FEATURE(IRpcEmailProtection, 2)
    HOME_TEST_FEATURE(IRpcNetworkProtection, 3)
#undef HOME_TEST_FEATURE
    Ping();
    Open();

    // Holds only for a single call with true: no call, a second call or one with false all give
    // another list.
    const auto turnedOn = [](auto calls) { return calls == decltype(calls){{true}}; };
    const struct {
        const char* state;
        // The two functions frame the row: change sets the facts before the judgement, and fixed
        // looks at what the click did. A row without a button has no fixed and ends before the
        // click.
        std::function<void(Facts&)> change;
        const wchar_t* headline;
        // Empty: no button.
        const wchar_t* fix;
        // What the click did, read after it.
        std::function<bool()> fixed;
    } rows[] = {
        {"protected", [](Facts&) {}, L"Your computer is protected", L"", nullptr},
        {"threats waiting", [](Facts& f) { f.scannerState = 3; }, L"Threats found by your last scan wait to be cleaned",
         L"Review threats", [this] { return IsShown(L"ScanSummary") && IsShown(L"ScanCoordinator"); }},
        {"no definitions", [](Facts& f) { f.signatures = 0; },
         L"Your computer is not protected: there are no malware definitions", L"Update definitions",
         [this] {
             return IsShown(L"ScanComputerDefinitions") && CountCalls<IRpcDefinitionsUpdater::Method::Start>() == 1;
         }},
        {"real-time off", [](Facts& f) { f.enabled[0] = false; }, L"Real-time protection is off", L"Turn on",
         [&] { return turnedOn(ArgumentsOf<IRpcRealTimeProtection::Method::Enable>()); }},
        {"real-time not started", [](Facts& f) { f.initialized[0] = false; }, L"Real-time protection has not started",
         L"View", [this] { return IsShown(L"RealTimeProtection"); }},
        {"web off", [](Facts& f) { f.enabled[1] = false; }, L"Web protection is off", L"Turn on",
         [&] { return turnedOn(ArgumentsOf<IRpcWebProtection::Method::Enable>()); }},
        {"e-mail off", [](Facts& f) { f.enabled[2] = false; }, L"E-mail protection is off", L"Turn on",
         [&] { return turnedOn(ArgumentsOf<IRpcEmailProtection::Method::Enable>()); }},
        {"network off", [](Facts& f) { f.enabled[3] = false; }, L"Network protection is off", L"Turn on",
         [&] { return turnedOn(ArgumentsOf<IRpcNetworkProtection::Method::Enable>()); }},
        {"web not started", [](Facts& f) { f.initialized[1] = false; }, L"Web protection has not started", L"View",
         [this] { return IsShown(L"WebProtection"); }},
        {"e-mail not started", [](Facts& f) { f.initialized[2] = false; }, L"E-mail protection has not started",
         L"View", [this] { return IsShown(L"EmailProtectionCoordinator"); }},
        {"network not started", [](Facts& f) { f.initialized[3] = false; }, L"Network protection has not started",
         L"View", [this] { return IsShown(L"NetworkProtection"); }},
        {"definitions old", [](Facts& f) { f.actual[NotificationType::DefinitionsOutOfDate] = true; },
         L"Your definitions are out of date", L"Update definitions",
         [this] {
             return IsShown(L"ScanComputerDefinitions") && CountCalls<IRpcDefinitionsUpdater::Method::Start>() == 1;
         }},
        {"never scanned", [](Facts& f) { f.lastScan.clear(); }, L"Your computer has not been scanned yet", L"Scan now",
         [this] {
             return CountCalls<
                        IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>() ==
                        1 &&
                    IsShown(L"ScanCoordinator");
         }},
        {"scan old", [](Facts& f) { f.actual[NotificationType::SystemScanOld] = true; },
         L"Your computer has not been scanned for a while", L"Scan now",
         [this] {
             return CountCalls<
                        IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>() ==
                        1 &&
                    IsShown(L"ScanCoordinator");
         }},
        {"service at risk", [](Facts& f) { f.status = ProtectionStatus::AtRisk; }, L"Your computer is at risk", L"View",
         [this] { return IsShown(L"NotificationCenter"); }},
        {"service inactive", [](Facts& f) { f.status = ProtectionStatus::Inactive; }, L"Your computer is not protected",
         L"View", [this] { return IsShown(L"NotificationCenter"); }},
        // Only a stopped scan: the service's last scan leaves it out, its report is listed: scanned in part only.
        {"a stopped scan", [](Facts& f) { f.lastScan.clear(), f.lastReportStopped = true; },
         L"No scan of your computer has run to its end yet", L"Scan now",
         [this] {
             return CountCalls<
                        IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>() ==
                    1;
         }},
        // A later scan that did not look there does not forget a threat an earlier one left.
        {"threats left from an earlier report", [](Facts& f) { f.remaining = 1; },
         L"Threats found by an earlier scan are still on your computer", L"View reports",
         [this] { return IsShown(L"ScanReportList") && IsShown(L"ScanCoordinator"); }},
        // Two concerns at once: the area names the more important one only.
        {"threats waiting and real-time off",
         [](Facts& f) {
             // Both facts taken alone have a row of their own above. Here the waiting threats win,
             // and the headline does not mention real-time protection.
             f.scannerState = 3;
             f.enabled[0] = false;
         },
         L"Threats found by your last scan wait to be cleaned", L"Review threats",
         [this] { return IsShown(L"ScanSummary"); }},
        // Last: the failure stays for the rest of the test.
        {"a state that could not be read",
         [this](Facts&) {
             fake_->Fail<IRpcNotificationCenter::Method::ProtectionStatus>(38, "the status is not known");
         },
         L"The protection state could not be read", L"", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        // The order matters: reset, change, go to home, raise the signal. Without the reset a
        // concern from an earlier row would still be there and might win over this one.
        facts = Facts();
        row.change(facts);
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        // A change of the notifications judges again, as every callback of a fact does.
        Emit<IRpcNotificationCenterSignal::Method::Changed>();
        EXPECT_EQ(Text(L"#home-protection-headline"), row.headline);
        // The area has two kinds for the style: the protected headline gives one, and every other
        // row gives "attention", the state that could not be read included.
        EXPECT_EQ(Element(L"Home", L"#home-protection-summary")->GetAttribute("state"),
                  std::wstring(row.headline) == L"Your computer is protected" ? L"protected" : L"attention");
        // The records reach back to the last clear, which lies before an earlier row's click, or
        // to the start in the first rows. What such a click opened is therefore checked along with
        // the judgement.
        for (const FakeService::Record& record : fake_->Records()) EXPECT_FALSE(ReadsReportRows(record));
        ASSERT_EQ(Drawn(L"#home-protection-fix"), !std::wstring(row.fix).empty());
        if (!row.fixed) continue;
        EXPECT_EQ(Text(L"#home-protection-fix"), row.fix);
        // Cleared right before the click, so the calls that fixed() counts are the click's own and
        // not the judgement's.
        fake_->ClearRecords();
        ASSERT_TRUE(Click(L"Home", L"#home-protection-fix"));
        EXPECT_TRUE(row.fixed());
    }
}

// Under the scan button, the last scan's result as its own complete page counts it.
TEST_F(HomeTest, TheLastScansResultSaysWhatTheScanFoundAndWhatBecameOfIt) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    using CorvaneAntiMalwareEngine::ScanAction;
    // These four variables are all that the report's answers depend on. A row sets them and then
    // raises the end of a scan, which makes the page read them again.
    bool hasReport = false;
    bool stopped = false;
    std::uint64_t archivesNotOpened = 0;
    std::vector<ScannerHistoryInfectedObject> objects;
    fake_->On<IRpcScannerHistory::Method::LastReportId>([&](std::uint64_t& report) {
        report = 9;
        return hasReport;
    });
    fake_->On<IRpcScannerHistory::Method::QueryReport>([&](std::uint64_t& id, ScannerHistoryReport& report) {
        report.Id = id;
        report.End = stopped ? ScannerHistoryReport::Stopped : ScannerHistoryReport::Whole;
        report.EndTime = L"2024-03-02 08:00:00";
        report.ArchivesNotOpened = archivesNotOpened;
        // Only report 9, the one LastReportId names, gets the counts. Any other id would come back
        // without threats and show a wrong result.
        if (id == 9) FakeService::CountByFate(report, objects);
    });
    fake_->Reply<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        std::wstring(L"2024-03-02 08:00:00"));
    Ping();
    Open();
    // Builds an object from its status and action alone; the path and the threat's name are the
    // same in all rows, as the result shows neither.
    const auto object = [](ObjectStatus::Enum status, ScanAction::Enum action) {
        ScannerHistoryInfectedObject made;
        made.ObjectPath = L"/nowhere/corvane-home-test";
        made.ObjectStatus = status;
        made.ScanAction = action;
        made.ThreatName = L"Threat";
        return made;
    };
    const ScannerHistoryInfectedObject waiting = object(ObjectStatus::Infected, ScanAction::QuarMoveArch);
    const ScannerHistoryInfectedObject deleted = object(ObjectStatus::Deleted, ScanAction::Delete);
    // An object whose scan failed counts as a file not judged and not as a threat: alone it leaves
    // the state "clean" and adds "1 file not judged" to the text.
    const ScannerHistoryInfectedObject notJudged = object(ObjectStatus::ScanFailed, ScanAction::None);
    // The state follows the worst of what is left. One waiting and one deleted threat read "2
    // threats found", since one still waits. A deleted threat next to a file not judged reads "1
    // threat found and dealt with", and the file is not mentioned. A stopped scan is "partial",
    // unless a threat waits: then it is "threats".
    const struct {
        const char* name;
        bool report;
        std::vector<ScannerHistoryInfectedObject> objects;
        const wchar_t* text;
        const wchar_t* state;
    } rows[] = {
        {"no scan yet", false, {}, L"", L""},
        {"clean", true, {}, L"No threats found", L"clean"},
        {"clean with a file not judged", true, {notJudged}, L"No threats found; 1 file not judged", L"clean"},
        {"archives left closed", true, {}, L"No threats in what was scanned; 2 archives not opened", L"partial"},
        {"two threats waiting", true, {waiting, deleted}, L"2 threats found", L"threats"},
        {"one threat deleted", true, {deleted, notJudged}, L"1 threat found and dealt with", L"dealt-with"},
        {"stopped", true, {}, L"Scan stopped: No threats in what was scanned", L"partial"},
        {"stopped with a threat waiting", true, {waiting}, L"Scan stopped: 1 threat found", L"threats"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hasReport = row.report;
        objects = row.objects;
        // Taken from the row's name: a search from the end that may begin only at 0 matches just
        // the start of the text. Renaming a row that begins with "stopped", or with "archives" on
        // the next line, changes what it tests.
        stopped = std::string(row.name).rfind("stopped", 0) == 0;
        archivesNotOpened = std::string(row.name).rfind("archives", 0) == 0 ? 2 : 0;
        // A scan's end reads the result again.
        Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{9});
        EXPECT_EQ(Text(L"#home-last-scan-result"), row.text);
        EXPECT_EQ(Element(L"Home", L"#home-last-scan-result")->GetAttribute("state"), row.state);
    }
    // A clean changes what became of the threats: the result follows it.
    hasReport = true;
    stopped = false;
    // Set before the signal, as the clean is told only by the report's id and the counts have to
    // be read again.
    objects = {deleted, deleted};
    Emit<IRpcScannerSignal::Method::CleanDone>(std::uint64_t{9});
    EXPECT_EQ(Text(L"#home-last-scan-result"), L"2 threats found and dealt with");
    EXPECT_NE(Text(L"#home-last-scan"), L"N/A");

    // Its report deleted, with the others or alone, the last scan is no more: nothing of it stays under the button.
    for (const auto& deletion : std::vector<std::function<void()>>{
             [this] { Emit<IRpcScannerHistorySignal::Method::AllReportsDeleted>(); },
             [this] { Emit<IRpcScannerHistorySignal::Method::ReportsDeleted>(std::vector<std::uint64_t>{9}); }}) {
        // Each way of deleting begins with a result on the page, so the empty text at the end
        // comes from the deletion and is not left over from the way before.
        hasReport = true;
        Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{9});
        EXPECT_EQ(Text(L"#home-last-scan-result"), L"2 threats found and dealt with");
        // From here on there is no last report, while LastScan still answers with a time. "N/A"
        // therefore shows that the page goes by the report.
        hasReport = false;
        deletion();
        EXPECT_EQ(Text(L"#home-last-scan-result"), L"");
        EXPECT_EQ(Text(L"#home-last-scan"), L"N/A");
    }
}

// The service keeps its notice of an old scan when its computer was never scanned: the notice's words say what is
// so. The computer is scanned by a quick or a full scan that ran to its end, whoever ran it; a custom scan of a folder
// or a stopped quick scan is no scan of the computer.
TEST_F(HomeTest, TheOldScanNoticeNeverSaysForAWhileOfAComputerNeverScanned) {
    std::wstring lastQuickScan;
    std::vector<ScannerHistoryReport> reports;
    // The old scan is the only notification the service keeps, and it stays pending through all
    // rows, so the text changes while the notice itself does not.
    fake_->On<IRpcNotificationCenter::Method::Actual>(
        [](NotificationType::Enum& type) { return type == NotificationType::SystemScanOld; });
    fake_->Reply<IRpcNotificationCenter::Method::ActualNotificationsCount>(std::uint64_t{1});
    // The question without a kind is answered as soon as there is any report, a custom scan's
    // included. A dashboard that asked this one would call the computer scanned after a scan of a
    // folder.
    fake_->On<IRpcScannerHistory::Method::LastScan::Of<std::wstring()>>(
        [&] { return reports.empty() ? std::wstring() : std::wstring(L"2024-03-09 08:00:00"); });
    fake_->On<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        [&](CorvaneCommon::ScanType::Enum& type) {
            // Only a quick scan can have a time here, so a question about any other kind finds
            // none in every row.
            return type == CorvaneCommon::ScanType::Quick ? lastQuickScan : std::wstring();
        });
    fake_->On<IRpcScannerHistory::Method::ReportsCount>([&] { return std::uint64_t(reports.size()); });
    fake_->On<IRpcScannerHistory::Method::QueryReports>(
        [&](std::uint64_t& offset, std::uint64_t& limit, std::vector<ScannerHistoryReport>& read) {
            // Hands out one page: it stops at the end of the list or after limit reports,
            // whichever comes first. With 5 reports, offset 0 and limit 2 it gives the first two.
            for (std::uint64_t i = offset; i < reports.size() && i < offset + limit; ++i) read.push_back(reports[i]);
        });
    Ping();
    Open();
    ASSERT_TRUE(Drawn(L"#home-system-scan-old"));
    // Only the kind of scan and how it ended differ between the reports. The id is the same in all
    // of them, so it cannot serve to tell them apart.
    const auto report = [](CorvaneCommon::ScanType::Enum type, std::int32_t end) {
        ScannerHistoryReport made;
        made.Id = 4;
        made.ScanType = type;
        made.End = end;
        return made;
    };
    // Each row adds one fact that changes the words: no report at all, only custom scans, a quick
    // scan that was stopped, and a quick scan that ran to its end. In the third row a whole custom
    // scan stands next to the stopped one, and the stopped quick scan has the say.
    const struct {
        const char* name;
        const wchar_t* lastQuickScan;
        std::vector<ScannerHistoryReport> reports;
        const wchar_t* notice;
    } rows[] = {
        {"never scanned", L"", {}, L"Your computer has not been scanned yet"},
        {"five custom scans of folders", L"",
         std::vector<ScannerHistoryReport>(5, report(CorvaneCommon::ScanType::Custom, ScannerHistoryReport::Whole)),
         L"Only folders you chose have been scanned, never your whole computer"},
        {"only a stopped quick scan",
         L"",
         {report(CorvaneCommon::ScanType::Custom, ScannerHistoryReport::Whole),
          report(CorvaneCommon::ScanType::Quick, ScannerHistoryReport::Stopped)},
         L"No scan of your computer has run to its end yet"},
        {"scanned long ago",
         L"2024-03-02 08:00:00",
         {report(CorvaneCommon::ScanType::Quick, ScannerHistoryReport::Whole)},
         L"Your computer has not been scanned for a while"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lastQuickScan = row.lastQuickScan;
        reports = row.reports;
        // Nothing else tells the page of the new reports, so this signal is what makes the notice
        // choose its words again.
        Emit<IRpcNotificationCenterSignal::Method::Changed>();
        EXPECT_EQ(Text(L"#home-system-scan-old-text"), row.notice);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
