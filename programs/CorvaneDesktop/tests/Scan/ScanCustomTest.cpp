// The custom scan page, view and presenter, against the fake service.

#include "CorvaneDesktop/Scan/ScanCustomView.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace CorvaneDesktopTests {
namespace {

using CorvaneCommon::ScanType;
using CorvaneDesktop::View::IMessageBox;
using CorvaneDesktop::View::ScanCoordinator;
using CorvaneScanner::ScanPath;
using CorvaneServiceKernel::IRpcScanner;

// The nine options in the order the page reads them, by name (each a getter the page reads and a setter a click
// sends), and their check boxes in the same order.
using CustomScanOptionNames =
    std::tuple<IRpcScanner::Method::ScanArchives, IRpcScanner::Method::ScanEmail, IRpcScanner::Method::DeepScan,
               IRpcScanner::Method::ScanProcesses, IRpcScanner::Method::ScanCookies, IRpcScanner::Method::ScanRegistry,
               IRpcScanner::Method::ScanRootkits, IRpcScanner::Method::SmartScan, IRpcScanner::Method::ScanBootSectors>;
// Each option name covers two remote methods, told apart by signature. This picks the one that
// takes a scan type and returns the value: index 0 is the ScanArchives getter.
template <std::size_t Index>
using OptionGetter = typename std::tuple_element_t<Index, CustomScanOptionNames>::template Of<bool(ScanType::Enum)>;
// The other method of the same name, which takes the scan type and the new value and returns
// nothing.
template <std::size_t Index>
using OptionSetter =
    typename std::tuple_element_t<Index, CustomScanOptionNames>::template Of<void(ScanType::Enum, bool)>;

// Ties a check box to its two remote methods in a form that can be looped over at run time, which
// the tuple of types cannot.
struct CustomScanOption {
    std::wstring box;
    // Kept as numbers because a recorded call carries its method's id, not its type.
    std::int32_t getter, setter;  // the method ids
};
template <std::size_t... Index>
std::vector<CustomScanOption> CustomScanOptions(std::index_sequence<Index...>, std::vector<std::wstring> boxes) {
    // Expands to one entry for each index: index 0 joins boxes[0] with the ids of the first name's
    // getter and setter. There must be at least as many boxes as names, or the read runs past the
    // vector.
    return {CustomScanOption{boxes[Index], OptionGetter<Index>::id, OptionSetter<Index>::id}...};
}
// Box and method are matched by position alone. A new option goes into the tuple and into this
// list at the same place, or a box gets paired with another option's methods.
const std::vector<CustomScanOption> Options = CustomScanOptions(
    std::make_index_sequence<std::tuple_size_v<CustomScanOptionNames>>(),
    {L"#scan-custom-archives-option", L"#scan-custom-email-option", L"#scan-custom-deep-scan-option",
     L"#scan-custom-processes-option", L"#scan-custom-cookies-option", L"#scan-custom-registry-option",
     L"#scan-custom-rootkits-option", L"#scan-custom-smart-option", L"#scan-custom-boot-sectors"});

// Plays the service's store: paths_ and options_ are read at the moment the page asks, so a test
// may change them at any time. The page learns of a change when a signal makes it ask again or
// when it reads for itself.
class ScanCustomTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        // Other scan types have paths of their own, which this page never shows.
        fake_->On<IRpcScanner::Method::ScanPathsCount>(
            [this](ScanType::Enum& type) -> std::uint64_t { return type == ScanType::Custom ? paths_.size() : 1000; });
        // The answer goes into the last parameter, as the remote method returns its paths through
        // it.
        fake_->On<IRpcScanner::Method::QueryScanPaths>(
            [this](ScanType::Enum& type, std::uint64_t& offset, std::uint64_t& count, std::vector<ScanPath>& paths) {
                // Gives the asked window, cut at the last path: with 25 paths, offset 15 and count
                // 10 give paths 15 to 24. For any scan type but Custom the loop never starts, so
                // the list stays empty.
                for (std::size_t i = offset; type == ScanType::Custom && i < paths_.size() && i < offset + count; ++i)
                    paths.push_back(paths_[i]);
            });
        // One handler per option, made from the same tuple as Options, so a new name is scripted
        // without further code.
        ScriptOptions(std::make_index_sequence<std::tuple_size_v<CustomScanOptionNames>>());
    }

    template <std::size_t... Index>
    void ScriptOptions(std::index_sequence<Index...>) {
        (fake_->On<OptionGetter<Index>>([this](ScanType::Enum&) { return options_[Options[Index].box]; }), ...);
    }

    // Paths and options set before this call are there for the first load. The custom page is
    // asked for last, because connecting makes the coordinator choose a page of its own.
    void Connect() {
        Open();
        Ping();
        coordinator_->ShowScanCustom();
    }
    // n paths; path i has id 100 + i and reads "/data/i".
    void Fill(std::size_t n) {
        paths_.clear();
        for (std::size_t i = 0; i < n; ++i) paths_.push_back(ScanPath{100 + i, L"/data/" + std::to_wstring(i)});
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanCustom, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Table() { return Find(L"#scan-custom-path-table"); }
    // Path rows count from 1: Row(1) holds the first path of the visible window.
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) { return Table()->AsTable()->Row(i); }
    // "id path", " checked" when checked, "-" for a blank disabled row.
    std::string Shows(std::size_t i) {
        const auto row = Row(i);
        // All four signs are needed for "-". A row that was only partly cleared, say one with its
        // id left, is returned with its content and fails the comparison.
        if (row->IsDisabled() && !row->HasAttribute("id") && row->Child(0)->GetText().empty() && !row->IsChecked())
            return "-";
        return StringHelper::ToNarrow(row->GetAttribute("id") + L" " + row->Child(0)->GetText()) +
               (row->IsChecked() ? " checked" : "");
    }
    void Click(const std::wstring& selector) {
        // A failed assertion here leaves this helper, not the test that called it, so the test's
        // later checks still run.
        ASSERT_TRUE(driver_->Click(Find(selector))) << StringHelper::ToNarrow(selector);
        // The click's handlers, calls to the service included, have run by the time the helper
        // returns.
        RunUntilIdle();
    }
    void ClickRow(std::size_t i) {
        ASSERT_TRUE(driver_->Click(Row(i)));
        RunUntilIdle();
    }
    bool Disabled(const std::wstring& button) { return Find(L"#scan-custom-" + button)->IsDisabled(); }
    CorvaneDesktop::View::ScanCustom& View() {
        // A cast to a reference throws if the child is of another type, so a wrong registration
        // ends the test at once.
        return dynamic_cast<CorvaneDesktop::View::ScanCustom&>(*coordinator_->GetChild(ScanCoordinator::ScanCustom));
    }
    // The ids of the options' getters and setters the service was asked for, in order.
    std::vector<std::int32_t> OptionCalls() {
        // The records are walked in the outer loop, so the result keeps the order of the calls.
        // Calls that belong to no option, such as path queries, are left out.
        std::vector<std::int32_t> calls;
        for (const FakeService::Record& record : fake_->Records())
            for (const CustomScanOption& option : Options)
                if (record.Is<IRpcScanner>(option.getter) || record.Is<IRpcScanner>(option.setter))
                    calls.push_back(record.methodId);
        return calls;
    }
    std::vector<std::uint64_t> Selected() {
        std::vector<std::uint64_t> ids;
        View().GetSelectedPath(ids);
        // Sorted so that the tests do not depend on the order in which the view returns its
        // selection.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Changing this does not change the page. A test has to emit a signal before it expects other
    // rows.
    std::vector<ScanPath> paths_;
    // The options' values on the service, by check box; unset ones are off.
    std::map<std::wstring, bool> options_;
};

TEST_F(ScanCustomTest, AWindowEndsAtTheLastPath) {
    Fill(25);
    Connect();
    // Row 20 is asked for, but ten rows from there would run past the 25 paths, so the window
    // moves back to 25 - 10 = 15.
    const MarkupFrame::TableRequest request = driver_->ScrollTable(Table(), 20);
    EXPECT_EQ(request.total, 25u);
    EXPECT_EQ(request.offset, 15u);
    for (std::size_t i = 1; i <= 10; ++i)
        EXPECT_EQ(Shows(i), std::to_string(114 + i) + " /data/" + std::to_string(14 + i));
    // The last query is the one the scroll caused; loading the page made others before it.
    const auto asked = CallsOf<IRpcScanner::Method::QueryScanPaths>().back();
    EXPECT_EQ(std::get<0>(asked), ScanType::Custom);
    EXPECT_EQ(std::get<1>(asked), 15u);
    EXPECT_EQ(std::get<2>(asked), 10u);
    EXPECT_FALSE(Disabled(L"start-scan"));
}

TEST_F(ScanCustomTest, NoPathsDrawBlankDisabledRowsWithoutAskingForPaths) {
    Connect();
    for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(Shows(i), "-");
    // A count of zero is enough to draw the blank rows, so no query follows it.
    EXPECT_EQ(CountCalls<IRpcScanner::Method::QueryScanPaths>(), 0u);
    EXPECT_TRUE(Disabled(L"start-scan"));
    EXPECT_TRUE(Disabled(L"remove"));
}

TEST_F(ScanCustomTest, MissingRowElementsAreLoggedWithTheirIndexAndTheOthersFilled) {
    Fill(3);
    Connect();
    // The view is called directly with a range of twelve rows, two more than the table has, since
    // the table itself would not ask for that.
    MarkupFrame::TableRequest request;
    request.firstRow = 1;
    request.lastRow = 12;
    View().TableDataRequest(Table(), request);
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::TableDataRequest"),
              (std::vector<std::wstring>{L"couldn't find row. index=11", L"couldn't find row. index=12"}));
    // The missing rows 11 and 12 do not stop the work: the third path is still drawn.
    EXPECT_EQ(Shows(3), "102 /data/2");
}

TEST_F(ScanCustomTest, AScanCanStartWithAPathOrAnOptionThatNeedsNone) {
    struct Case {
        std::size_t paths;
        std::vector<std::wstring> on;
        bool startable;
    };
    // The second row switches on every option that is about files, and still nothing can start
    // without a path. Processes, cookies, registry and boot sectors each suffice alone, and a
    // single path suffices with every option off.
    const std::vector<Case> cases = {
        {0, {}, false},
        {0, {L"archives-option", L"email-option", L"deep-scan-option", L"rootkits-option", L"smart-option"}, false},
        {0, {L"processes-option"}, true},
        {0, {L"cookies-option"}, true},
        {0, {L"registry-option"}, true},
        {0, {L"boot-sectors"}, true},
        {1, {}, true}};
    Connect();
    for (const Case& c : cases) {
        Fill(c.paths);
        // One page goes through all the cases, so the options of the case before must be cleared.
        options_.clear();
        for (const std::wstring& box : c.on) options_[L"#scan-custom-" + box] = true;
        // The first signal makes the page read the options again and the second the paths; the
        // button depends on both.
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ConfigurationChanged>(
            ScanType::Custom);  // ConfigurationChanged
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsAdded>(
            ScanType::Custom, std::vector<ScanPath>(paths_));  // ScanPathsAdded
        EXPECT_EQ(!Disabled(L"start-scan"), c.startable) << c.paths << " " << c.on.size();
        // An option that the case does not name reads as off, because the map creates missing
        // entries as false.
        for (const auto& option : Options)
            EXPECT_EQ(Find(option.box)->IsChecked(), options_[option.box]) << StringHelper::ToNarrow(option.box);
    }
}

// The options this system has nothing for: their cards show only while the service holds them on.
bool NothingHere(const std::wstring& box) {
    // Tests use this to know which boxes are hidden while off and so cannot be clicked.
    return box == L"#scan-custom-cookies-option" || box == L"#scan-custom-smart-option";
}

TEST_F(ScanCustomTest, AnOptionClickSendsTheOtherStateThanTheBoxShowedAndTheBoxStays) {
    Connect();
    fake_->ClearRecords();
    for (const CustomScanOption& option : Options) {
        if (NothingHere(option.box)) continue;
        Click(option.box);
        Click(option.box);
        // On, then off: the other state than the box showed at each click. The service is not read again.
        const auto sent = fake_->Records();
        // Exactly two records for two clicks: a getter call in between would make it three.
        ASSERT_EQ(sent.size(), 2u) << StringHelper::ToNarrow(option.box);
        EXPECT_TRUE(sent[0].Is<IRpcScanner>(option.setter));
        EXPECT_TRUE(sent[1].Is<IRpcScanner>(option.setter));
        // Emptied for each option, so that the next count of two holds for that option alone.
        fake_->ClearRecords();
        EXPECT_FALSE(Find(option.box)->IsChecked());
    }
    // Each setter carries the scan type Custom.
    Click(L"#scan-custom-archives-option");
    // The signature selects the setter. The getter of the same name is counted apart.
    ASSERT_EQ((CallsOf<IRpcScanner::Method::ScanArchives::Of<void(CorvaneCommon::ScanType::Enum, bool)>>().size()), 1u);
    // The box was off before this click, so the value sent is on.
    EXPECT_EQ((CallsOf<IRpcScanner::Method::ScanArchives::Of<void(CorvaneCommon::ScanType::Enum, bool)>>()[0]),
              std::make_tuple(ScanType::Custom, true));
}

// Each option is a card saying what it does here. Tracking cookies and smart scan do nothing on this system: their
// cards are away while they are off, and show while the service holds one on (an older version's choice), so it can
// be unticked; the card stays until the service says the option is off.
TEST_F(ScanCustomTest, OptionsThisSystemHasNothingForShowOnlyWhileOnSoTheyCanBeUnticked) {
    Connect();
    for (const CustomScanOption& option : Options) {
        SCOPED_TRACE(StringHelper::ToNarrow(option.box));
        // The card is the second element up from the check box.
        const auto card = Find(option.box)->Parent()->Parent();
        EXPECT_TRUE(card->Matches(L".scan-custom-option"));
        EXPECT_FALSE(card->QuerySelector(L"p")->GetText().empty()) << "a card says what its option does";
        EXPECT_EQ(Find(option.box)->IsVisible(), !NothingHere(option.box));
    }
    for (const wchar_t* box : {L"#scan-custom-cookies-option", L"#scan-custom-smart-option"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(box));
        // The service's value changes first, then the signal makes the page read it. In the other
        // order the page would read the old value.
        options_[box] = true;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ConfigurationChanged>(ScanType::Custom);
        ASSERT_TRUE(Find(box)->IsVisible());
        fake_->ClearRecords();
        Click(box);
        // The one call is the setter. The card has to stay after it, since no signal has yet
        // confirmed the change.
        ASSERT_EQ(fake_->Records().size(), 1u);
        EXPECT_FALSE(Find(box)->IsChecked());
        EXPECT_TRUE(Find(box)->IsVisible()) << "until the service says it is off";
        // Now the service holds the option off, and the next reading takes the card away.
        options_[box] = false;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ConfigurationChanged>(ScanType::Custom);
        EXPECT_FALSE(Find(box)->IsVisible());
    }
}

TEST_F(ScanCustomTest, OnlyTheCustomScansCallbacksChangeThePage) {
    Fill(3);
    Connect();
    // Rows 1 and 2 hold the ids 100 and 101, which makes a selection that a wrongly accepted
    // signal could damage.
    ClickRow(1);
    ClickRow(2);
    fake_->ClearRecords();
    // The signals of the other scan types are chosen to do harm if the type were not checked: the
    // deletion names id 100, which is checked, and the clearing would empty the selection.
    for (const ScanType::Enum type : {ScanType::Quick, ScanType::Full, ScanType::ContextMenu}) {
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ConfigurationChanged>(type);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsAdded>(type,
                                                                              std::vector<ScanPath>{{7, L"/other"}});
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsDeleted>(type, std::vector<std::uint64_t>{100});
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsCleared>(type);
    }
    // No calls at all means that the page did not even read its data again.
    EXPECT_TRUE(fake_->Records().empty());
    EXPECT_EQ(Selected(), (std::vector<std::uint64_t>{100, 101}));

    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ConfigurationChanged>(ScanType::Custom);
    std::vector<std::int32_t> getters;
    for (const auto& option : Options) getters.push_back(option.getter);
    // A single signal reads each getter once, in the page's order, and calls no setter.
    EXPECT_EQ(OptionCalls(), getters);
    for (const auto& call : CallsOf<IRpcScanner::Method::ScanArchives::Of<bool(CorvaneCommon::ScanType::Enum)>>())
        EXPECT_EQ(std::get<0>(call), ScanType::Custom);

    // An addition reloads the whole table from the service, whatever the callback carries.
    paths_.push_back(ScanPath{200, L"/new"});
    // The signal carries path 999 while the service holds 200. Row 4 shows 200, so the rows come
    // from the service.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsAdded>(ScanType::Custom,
                                                                          std::vector<ScanPath>{{999, L"/ignored"}});
    EXPECT_EQ(Shows(4), "200 /new");
    // Id 100 leaves the selection, and 555, which was never in it, does no harm.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsDeleted>(ScanType::Custom,
                                                                            std::vector<std::uint64_t>{100, 555});
    EXPECT_EQ(Selected(), std::vector<std::uint64_t>{101});
    // The test leaves path 100 on the service, so the reloaded table still lists it, now without
    // its check mark.
    EXPECT_EQ(Shows(1), "100 /data/0");
    // Clearing empties the selection in the same way, while the rows again follow what the service
    // still holds.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsCleared>(ScanType::Custom);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Shows(2), "101 /data/1");
}

TEST_F(ScanCustomTest, RemoveAsksAndYesDeletesTheCheckedPathsOfItsOwnQuestionOnly) {
    Fill(4);
    Connect();
    // Reading the box's calls also empties its list, so a later comparison sees just what came
    // after.
    Box().Calls();
    // Yes with no checked row asks nothing of the service.
    Box().SetActionType(IMessageBox::ActionType::DeleteSelectedCustomScanPaths);
    Box().Answer(IMessageBox::Left);
    EXPECT_EQ(CountCalls<IRpcScanner::Method::DeleteScanPaths>(), 0u);

    ClickRow(2);
    EXPECT_FALSE(Disabled(L"remove"));
    Box().Calls();
    Click(L"#scan-custom-remove");
    // The exact list pins the two-button layout as well as the text: the middle button is hidden,
    // the left one says Yes and the right one No.
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{
                  "SetActionType 8", "SetTitle Confirm Deletion",
                  "SetText Remove the selected path(s) from the custom scan? Nothing on the disk changes, and a "
                  "path can be added again.",
                  "HideButton 1", "SetButtonText 2 No", "SetButtonText 0 Yes", "ShowButton 0", "ShowButton 2"}));
    // Right is No here: nothing is sent, and the checked row stays checked.
    Box().Answer(IMessageBox::Right);
    EXPECT_EQ(CountCalls<IRpcScanner::Method::DeleteScanPaths>(), 0u);
    EXPECT_EQ(Selected(), std::vector<std::uint64_t>{101});

    Click(L"#scan-custom-remove");
    Box().Answer(IMessageBox::Left);
    // Row 4 is id 103. Path 101 is still selected, because a path leaves the selection on the
    // service's ScanPathsDeleted signal, which this test does not emit, and not on the request.
    // The second request therefore names both.
    ClickRow(4);
    Click(L"#scan-custom-remove");
    Box().Answer(IMessageBox::Left);
    const auto deleted = CallsOf<IRpcScanner::Method::DeleteScanPaths>();
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(std::get<0>(deleted[0]), ScanType::Custom);
    EXPECT_EQ(std::get<1>(deleted[0]), std::vector<std::uint64_t>{101});
    auto two = std::get<1>(deleted[1]);
    std::sort(two.begin(), two.end());
    EXPECT_EQ(two, (std::vector<std::uint64_t>{101, 103}));

    // The message box is shared by several pages, and the action type tells whose question was
    // answered. Two paths are still checked, so a Yes taken by mistake would add a third request.
    for (const auto type : {IMessageBox::ActionType::None, IMessageBox::ActionType::DeleteSelectedExcludePaths,
                            IMessageBox::ActionType::DeleteSelectedQuarantineRecords}) {
        Box().SetActionType(type);
        Box().Answer(IMessageBox::Left);
    }
    EXPECT_EQ(CountCalls<IRpcScanner::Method::DeleteScanPaths>(), 2u);
}

TEST_F(ScanCustomTest, AddSendsTheChosenFolderUnlessTheDialogIsCancelled) {
    Connect();
    // No folder is set yet, which is how the fake dialog stands for a cancelled one.
    Click(L"#scan-custom-add");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::AddScanPaths>(), 0u);
    folders_->folder = "/home/user/data";
    Click(L"#scan-custom-add");
    const auto added = CallsOf<IRpcScanner::Method::AddScanPaths>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(std::get<0>(added[0]), ScanType::Custom);
    EXPECT_EQ(std::get<1>(added[0]), std::vector<std::wstring>{L"/home/user/data"});
    // The dialog was opened both times, so the first click sent nothing because of the cancelled
    // dialog and not because the button did nothing.
    EXPECT_EQ(folders_->asked, 2);
}

// A folder is sent as it reads without its detours, as the list keeps and compares it; a path no file system here
// could hold is refused with why before anything is sent. The service counts bytes: 2,176 characters of which most
// take two are too many.
TEST_F(ScanCustomTest, AFolderIsSentPlainAndOneLongerThanAPathMayBeIsRefusedWithWhy) {
    Connect();
    // The "..", the "." and the closing slash all go, which leaves "/home/user/data".
    folders_->folder = "/home/user/../user/./data/";
    Click(L"#scan-custom-add");
    ASSERT_EQ(CallsOf<IRpcScanner::Method::AddScanPaths>().size(), 1u);
    EXPECT_EQ(std::get<1>(CallsOf<IRpcScanner::Method::AddScanPaths>()[0]),
              std::vector<std::wstring>{L"/home/user/data"});

    // Names of at most 255 bytes each, 16 of them making 4,096 bytes with their slashes, or 17 of 127 "é".
    std::string longest, accented;
    // Sixteen names of 255 bytes, each with a slash, make 16 * 256 = 4096 bytes: both limits are
    // met exactly.
    for (char name = 'a'; name < 'a' + 16; ++name) longest += "/" + std::string(255, name);
    // Each name is 127 letters of two bytes, 254 in all and within the limit for a name. The whole
    // is 17 * 255 = 4335 bytes but just 17 * 128 = 2176 characters, so a check that counted
    // characters would let it through.
    for (int name = 0; name < 17; ++name) {
        accented += "/";
        for (int letter = 0; letter < 127; ++letter) accented += "\xc3\xa9";
    }
    // The first path breaks both limits, with 4097 bytes and a last name of 256, and the message
    // about the whole path is the one expected. The third is 266 bytes long, so the limit for a
    // name is the only one it breaks.
    const struct {
        std::string folder;
        const char* told;
    } refused[] = {
        {longest + "x", "SetText The path is too long: a path may hold at most 4096 bytes."},
        {accented, "SetText The path is too long: a path may hold at most 4096 bytes."},
        {"/srv/" + std::string(256, 'n') + "/data",
         "SetText A name in the path is too long: a file or folder name may hold at most 255 bytes."},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.folder.size());
        Box().Calls();
        folders_->folder = row.folder;
        Click(L"#scan-custom-add");
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(), row.told), told.end());
        EXPECT_EQ(LightBox(), "MessageBox");
        // Closes the box, so that the next row has to open it again to pass.
        application_->HideMessageBox();
    }
    // The one request is the plain folder sent at the start; none of the refused paths added to
    // it.
    EXPECT_EQ(CallsOf<IRpcScanner::Method::AddScanPaths>().size(), 1u);
    // At the bounds exactly, it goes.
    folders_->folder = longest;
    Click(L"#scan-custom-add");
    EXPECT_EQ(CallsOf<IRpcScanner::Method::AddScanPaths>().size(), 2u);
}

TEST_F(ScanCustomTest, StartStartsACustomScan) {
    // Lets the scan start without any path, so this test does not depend on the disk.
    options_[L"#scan-custom-processes-option"] = true;
    Connect();
    ASSERT_FALSE(Disabled(L"start-scan"));
    coordinator_->ShowScanCustom();
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Idle);
    Click(L"#scan-custom-start-scan");
    // StartScanner is selected by its signature, here the one that takes a scan type and a number.
    const auto started =
        CallsOf<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(std::get<0>(started[0]), ScanType::Custom);
    // The number sent is the id of the process the page runs in, which here is the test itself.
    EXPECT_EQ(std::get<1>(started[0]), static_cast<std::uint32_t>(getpid()));
    // The click alone does not change the page. The scanning page comes with the service's
    // ScanStarted signal, which is not emitted here.
    EXPECT_EQ(Shown(), "ScanCustom");
    Click(L"#scan-custom-back");
    EXPECT_EQ(Shown(), "ScanComputer");
}

TEST_F(ScanCustomTest, ATurnedDownStartSaysWhy) {
    Fill(1);
    // The root folder is there on any system, so the check for missing paths lets the start
    // through and the refusal comes from the service.
    paths_[0].Path = L"/";
    Connect();
    // The action brings the custom page to the front before it clicks, so each run of it begins
    // from the same page.
    ExpectTurnedDownStartsSayWhy([this] {
        coordinator_->ShowScanCustom();
        Click(L"#scan-custom-start-scan");
    });
}

// Paths none of which is there: the scan would end complete having looked at nothing, so it is not started and the
// user is told why; one path there, or a system area to scan, is enough to start.
TEST_F(ScanCustomTest, AScanOfOnlyMissingPathsIsNotStartedAndSaysSo) {
    Fill(2);
    paths_[0].Path = L"/nonexistent-corvane-path/a";
    // A path below a plain file cannot exist. It fails in another way than a name that is simply
    // absent, and must count as missing too.
    paths_[1].Path = L"/etc/passwd/not-a-folder";
    Connect();
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Idle);
    Box().Calls();
    Click(L"#scan-custom-start-scan");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              0u);
    // The notice has one button, the middle one, and action type 0, so closing it answers no
    // page's question.
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{"SetActionType 0", "SetTitle The scan was not started",
                                        "SetText The scan was not started: none of the paths to scan "
                                        "is there",
                                        "HideButton 0", "HideButton 2", "SetButtonText 1 OK", "ShowButton 1"}));
    EXPECT_EQ(LightBox(), "MessageBox");

    // Changed on the service without a signal. That the next click starts a scan shows that the
    // options are asked for again at the click.
    options_[L"#scan-custom-processes-option"] = true;
    Click(L"#scan-custom-start-scan");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              1u);
    options_.clear();
    // One of the two paths is now there and every option is off again, so a single existing path
    // must be enough.
    paths_[1].Path = L"/etc";
    Click(L"#scan-custom-start-scan");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              2u);
}

TEST_F(ScanCustomTest, AFailingStoreIsLoggedAndTheTableStillFollows) {
    Fill(3);
    Connect();
    ClickRow(1);
    // Removes the table in which the view keeps its checked rows, so every later use of the
    // selection fails while the service goes on answering.
    View().StoreForTesting()->exec("drop table noname");
    ClickRow(2);
    // One click fails in two places, once when the row's check is stored and once when the remove
    // button is brought up to date.
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::ButtonClick").size(), 1u);
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::UpdateRemoveButton").size(), 1u);
    // With the selection unreadable, the button falls back to disabled, although a row had been
    // checked before.
    EXPECT_TRUE(Disabled(L"remove"));
    driver_->RequestRows(Table());
    // One error for each of the three rows with a path. The blank rows are not looked up.
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::RowChecked").size(), 3u);
    // Row 1 was checked before the table was lost. A failed lookup draws it unchecked, with its id
    // and path intact.
    EXPECT_EQ(Shows(1), "100 /data/0");
    // This call is also what causes the single GetSelectedPath error expected next.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::GetSelectedPath").size(), 1u);
    // The table is reloaded all the same.
    paths_.erase(paths_.begin());
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsDeleted>(ScanType::Custom,
                                                                            std::vector<std::uint64_t>{100});
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::ScanPathsDeleted").size(), 1u);
    // The path was taken out of the service's list before the signal, so row 1 moves on to 101
    // even though the selection could not be changed.
    EXPECT_EQ(Shows(1), "101 /data/1");
    paths_.clear();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPathsCleared>(ScanType::Custom);
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanCustom::ScanPathsCleared").size(), 1u);
    // Clearing behaves alike: the error is logged once and the table still becomes blank.
    EXPECT_EQ(Shows(1), "-");
}

// As the program starts: the service is there before the pages load.
class ScanCustomAtStartTest : public ScanCustomTest {
  protected:
    // Set in the constructor, which runs before SetUp(), so that the order is known before
    // anything is opened.
    ScanCustomAtStartTest() { programOrder_ = true; }
};

TEST_F(ScanCustomAtStartTest, TheOptionsAndPathsMadeEarlierAreShown) {
    // Everything is set before Connect(), and no change signal is emitted afterwards, so what the
    // page shows comes from its own first reading.
    options_[L"#scan-custom-archives-option"] = true;
    options_[L"#scan-custom-rootkits-option"] = true;
    Fill(2);
    Connect();
    // All nine boxes are compared, so an option wrongly shown as on fails the test as well as one
    // wrongly shown as off.
    for (const auto& option : Options)
        EXPECT_EQ(Find(option.box)->IsChecked(), options_[option.box]) << StringHelper::ToNarrow(option.box);
    EXPECT_EQ(Shows(1), "100 /data/0");
    EXPECT_EQ(Shows(2), "101 /data/1");
}

}  // namespace
}  // namespace CorvaneDesktopTests
