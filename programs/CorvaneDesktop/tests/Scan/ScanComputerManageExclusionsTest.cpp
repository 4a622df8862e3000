// The exclusions page, view and presenter, against the fake service.

#include "CorvaneDesktop/Scan/RiskyEntries.h"
#include "CorvaneDesktop/Scan/ScanComputerManageExclusionsView.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>
#include <string>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IMessageBox;
using CorvaneDesktop::View::ScanCoordinator;
using CorvaneIgnoreList::ExcludeExtension;
using CorvaneIgnoreList::ExcludePath;
using CorvaneServiceKernel::IRpcIgnoreList;

// The fake service's handlers answer from paths_ and extensions_ at the moment of the call, so a
// test decides what the page will load by changing the vectors before Connect(). Add and delete
// requests do not change the vectors or the page by themselves: a test plays the service's report
// with Emit.
class ScanComputerManageExclusionsTest : public ScanPageTest {
  protected:
    // A folder that is there, as the user's media folder (a folder that is not there is asked about first).
    const CorvaneTestSupport::TemporaryFolder home_;
    // Members are initialised in declaration order, so home_ must stay above media_, and media_
    // above wideMedia_. The inner folder "x" is made as well because a later test reaches the
    // media folder through "media/x/..".
    const std::string media_ = [this] {
        boost::filesystem::create_directories(home_.Path() / "media" / "x");
        return (home_.Path() / "media").string();
    }();
    const std::wstring wideMedia_ = StringHelper::ToWide(media_);

    void SetUp() override {
        ScanPageTest::SetUp();
        // The lambdas capture this, not a copy of the lists, so a change made after SetUp, even
        // between two connections, is seen by the next call.
        fake_->On<IRpcIgnoreList::Method::ExcludeExtensionsCount>([this] { return std::uint64_t(extensions_.size()); });
        fake_->On<IRpcIgnoreList::Method::QueryExcludeExtensions>(
            [this](std::uint64_t& first, std::uint64_t& count, std::vector<ExcludeExtension>& list) {
                // Returns the window from first up to first + count, cut off at the end of the
                // list: with 10 entries, first 8 and count 5 give the entries at 8 and 9. A first
                // past the end gives nothing.
                for (std::size_t i = first; i < extensions_.size() && i < first + count; ++i)
                    list.push_back(extensions_[i]);
            });
        fake_->On<IRpcIgnoreList::Method::ExcludePathsCount>([this] { return std::uint64_t(paths_.size()); });
        fake_->On<IRpcIgnoreList::Method::QueryExcludePaths>(
            [this](std::uint64_t& first, std::uint64_t& count, std::vector<ExcludePath>& list) {
                for (std::size_t i = first; i < paths_.size() && i < first + count; ++i) list.push_back(paths_[i]);
            });
        // The comparison is exact, character by character. A path sent with a trailing slash or a
        // ".." in it would not match its listed form, so a match proves that the page tidied the
        // path before asking.
        fake_->On<IRpcIgnoreList::Method::IsExcludePathExists>([this](std::wstring& path) {
            for (const ExcludePath& entry : paths_)
                if (entry.Path == path) return true;
            return false;
        });
        // Default lists for tests that set none of their own. The extension's id differs from both
        // path ids, so an id sent to the wrong list shows up in the expectations.
        paths_ = {{1, L"/srv/a"}, {2, L"/srv/b"}};
        extensions_ = {{5, L"iso"}};
    }

    // Lists that the first load should show must be in place before this call, since the service
    // is queried on connection. The page is brought to the front last, so clicks made afterwards
    // land on it.
    void Connect() {
        Open();
        Ping();
        coordinator_->ShowScanComputerManageExclusions();
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanComputerManageExclusions, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Table(const std::wstring& list) {
        return Find(L"#scan-computer-manage-exclusions-" + list + L"-table table");
    }
    // Index 0 is not an entry: Rows() starts reading at 1, so entry n of the visible window is row
    // n, counted from 1.
    boost::intrusive_ptr<MarkupFrame::IElement> Row(const std::wstring& list, std::size_t i) {
        return Table(list)->AsTable()->Row(i);
    }
    // The data rows drawn: "id text", " checked" when checked; blank disabled rows are left out.
    std::vector<std::string> Rows(const std::wstring& list) {
        std::vector<std::string> rows;
        for (std::size_t i = 1; i < Table(list)->AsTable()->RowCount(); ++i) {
            const auto row = Row(list, i);
            // A row is left out only if it is disabled and has no id, no text and no check mark. A
            // row that was only half cleared, say disabled but still checked, is therefore
            // reported and makes the comparison fail.
            if (row->IsDisabled() && !row->HasAttribute("id") && row->Child(0)->GetText().empty() && !row->IsChecked())
                continue;
            // The id, a space and the text of the first cell, for example "10 /p10 checked" for a
            // checked entry with id 10.
            rows.push_back(StringHelper::ToNarrow(row->GetAttribute("id") + L" " + row->Child(0)->GetText()) +
                           (row->IsChecked() ? " checked" : ""));
        }
        return rows;
    }
    void Click(const std::wstring& selector) {
        // ASSERT_TRUE leaves only this helper, not the test that called it, so a failed click is
        // recorded and the test's later expectations still run. The selector is printed to tell
        // which click failed.
        ASSERT_TRUE(driver_->Click(Find(selector))) << StringHelper::ToNarrow(selector);
        // The click's consequences, such as service calls and redrawing, must have run before the
        // caller checks them.
        RunUntilIdle();
    }
    void ClickRow(const std::wstring& list, std::size_t i) {
        ASSERT_TRUE(driver_->Click(Row(list, i)));
        RunUntilIdle();
    }
    bool DeleteDisabled(const std::wstring& list) {
        return Find(L"#scan-computer-manage-exclusions-delete-" + list)->IsDisabled();
    }
    // The cast is to a reference, so a child of another type throws std::bad_cast instead of
    // yielding null. Tests use this to drive the view directly, past the presenter and the
    // service.
    CorvaneDesktop::View::ScanComputerManageExclusions& View() {
        return dynamic_cast<CorvaneDesktop::View::ScanComputerManageExclusions&>(
            *coordinator_->GetChild(ScanCoordinator::ScanComputerManageExclusions));
    }

    // What the fake service holds. Only the tests write to it.
    std::vector<ExcludePath> paths_;
    std::vector<ExcludeExtension> extensions_;
};

TEST_F(ScanComputerManageExclusionsTest, EachConnectionShowsExactlyTheServicesLists) {
    Connect();
    EXPECT_EQ(Rows(L"path"), (std::vector<std::string>{"1 /srv/a", "2 /srv/b"}));
    EXPECT_EQ(Rows(L"extension"), std::vector<std::string>{"5 iso"});
    // Checks id 1, which is in the second list too. The disabled delete button at the end
    // therefore shows that a check mark does not outlive the connection, even for an entry that
    // does.
    ClickRow(L"path", 1);
    // Another program changes the lists while this one is away.
    Disconnect();
    // Id 1 stays, id 2 goes and id 3 is new, so rows left over from the first connection, or
    // merged with it, would be visible.
    paths_ = {{1, L"/srv/a"}, {3, L"/srv/c"}};
    extensions_.clear();
    fake_->Start();
    Ping();
    EXPECT_EQ(Rows(L"path"), (std::vector<std::string>{"1 /srv/a", "3 /srv/c"}));
    EXPECT_TRUE(Rows(L"extension").empty());
    EXPECT_TRUE(DeleteDisabled(L"path"));
    // Adding an id the table already holds logs an error under this name. None here means the old
    // rows were gone before id 1 was loaded again.
    EXPECT_TRUE(Errors("CorvaneDesktop::View::Table::Add").empty());
}

TEST_F(ScanComputerManageExclusionsTest, EmptyListsAreOnlyCounted) {
    paths_.clear();
    extensions_.clear();
    Connect();
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::ExcludeExtensionsCount>(), 1u);
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::ExcludePathsCount>(), 1u);
    // The counts are unsigned, so a sum of zero means that neither list was queried.
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::QueryExcludeExtensions>() +
                  CountCalls<IRpcIgnoreList::Method::QueryExcludePaths>(),
              0u);
    EXPECT_TRUE(Rows(L"path").empty());
}

TEST_F(ScanComputerManageExclusionsTest, AFolderIsAddedUnlessExcludedAlreadyAndShowsWhenTheServiceReportsIt) {
    Connect();
    // Reading the recorded calls also empties the record. A bare call like this one drops what
    // came before, so the next read holds only what the following step caused.
    Box().Calls();
    folders_->folder = media_;
    Click(L"#scan-computer-manage-exclusions-add-path");
    ASSERT_EQ((CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().size()), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcIgnoreList::Method::AddExcludePaths>()[0]), std::vector<std::wstring>{wideMedia_});
    EXPECT_TRUE(Box().Calls().empty());
    // The request alone adds no row. The list grows only when the service's signal arrives, which
    // also brings the id that a later deletion needs.
    EXPECT_EQ(Rows(L"path").size(), 2u);
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsAdded>(
        std::vector<ExcludePath>{{7, wideMedia_}});  // ExcludePathsAdded
    EXPECT_EQ(Rows(L"path").back(), "7 " + media_);

    folders_->folder = "/srv/b";
    Click(L"#scan-computer-manage-exclusions-add-path");
    // The exact order is compared. Buttons 2 and 0 are hidden and button 1 is left as the only
    // one, since this is a notice and not a question.
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{"SetActionType 0", "SetTitle Warning", "SetText This path is already excluded",
                                        "HideButton 2", "HideButton 0", "SetButtonText 1 OK", "ShowButton 1"}));
    EXPECT_EQ(LightBox(), "MessageBox");
    // Still the one request from the first folder: the listed path was not sent again.
    EXPECT_EQ((CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().size()), 1u);

    // A cancelled dialog asks the service nothing.
    folders_->folder.clear();
    Click(L"#scan-computer-manage-exclusions-add-path");
    // One check for the media folder and one for "/srv/b". The cancelled dialog, which leaves an
    // empty folder, adds none.
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::IsExcludePathExists>(), 2u);
}

// What is not a folder is asked about first, sent only once confirmed, never in silence: a folder that is not there
// excludes nothing now and all that is made there later; a file is called a file, never "not there". The name reads
// escaped, as the scan paths show it, so a right-to-left override in it cannot turn the sentence round.
TEST_F(ScanComputerManageExclusionsTest, WhatIsNotAFolderIsAskedAboutBeforeItIsExcludedAndNamedAsItIs) {
    Connect();
    const std::string file = (home_.Path() / "notes.txt").string();
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before the page looks at it.
    std::ofstream(file) << "notes";
    const struct {
        std::string chosen;
        const char* title;
        std::string text;
    } rows[] = {
        {(home_.Path() / "not-there").string(), "Exclude a folder that is not there?",
         (home_.Path() / "not-there").string() +
             " is not there. Excluding it excludes nothing now, and nothing that is later made there will be scanned. "
             "Do you want to exclude it?"},
        {(home_.Path() / "gone\xe2\x80\xaegnp.exe").string(), "Exclude a folder that is not there?",
         (home_.Path() / "gone\\u202Egnp.exe").string() +
             " is not there. Excluding it excludes nothing now, and nothing "
             "that is later made there will be scanned. Do you want to "
             "exclude it?"},
        {file, "Exclude a file?",
         file + " is a file, not a folder. Excluding it leaves that file unscanned. Do you want to exclude it?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chosen);
        Box().Calls();
        // Forgets the calls of the row before, so that each row counts its requests from zero.
        fake_->ClearRecords();
        folders_->folder = row.chosen;
        Click(L"#scan-computer-manage-exclusions-add-path");
        // A file gets the same action type as a missing folder; only the title and the text tell
        // the two apart.
        ASSERT_EQ(Box().actionType, IMessageBox::ActionType::ExcludeMissingFolder);
        // Kept in a variable because a second read would come back empty, and both searches below
        // need the same list.
        const std::vector<std::string> asked = Box().Calls();
        EXPECT_NE(std::find(asked.begin(), asked.end(), std::string("SetTitle ") + row.title), asked.end());
        EXPECT_NE(std::find(asked.begin(), asked.end(), "SetText " + row.text), asked.end())
            << ::testing::PrintToString(asked);
        EXPECT_TRUE(CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().empty()) << "nothing sent before the answer";
        Box().Answer(IMessageBox::Left);
        ASSERT_EQ((CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().size()), 1u);
        // The path goes out as it was chosen, with the real override character in it. The escaped
        // form is for display only and would name a different folder.
        EXPECT_EQ(std::get<0>(CallsOf<IRpcIgnoreList::Method::AddExcludePaths>()[0]),
                  std::vector<std::wstring>{StringHelper::ToWide(row.chosen)});
    }
}

// A folder named with a right-to-left override reads as it is named ("...gnp.exe", not "...exe.png"), and a control
// character as its code, as the scan paths show them; so do the extensions.
TEST_F(ScanComputerManageExclusionsTest, NamesReadAsTheScanPathsShowThem) {
    paths_ = {{1, L"/srv/photo\u202Egnp.exe"}, {2, L"/srv/line\nbreak\tand\x7F"}, {3, L"/srv/caf\u00e9"}};
    extensions_ = {{5, L"is\u200Bo"}};
    Connect();
    EXPECT_EQ(Rows(L"path"), (std::vector<std::string>{"1 /srv/photo\\u202Egnp.exe",
                                                       "2 /srv/line\\x0Abreak\\x09and\\x7F", "3 /srv/caf\xc3\xa9"}));
    EXPECT_EQ(Rows(L"extension"), std::vector<std::string>{"5 is\\u200Bo"});
    // Entries that arrive by signal while the page is open must be escaped just like those loaded
    // on connection.
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsAdded>(
        std::vector<ExcludePath>{{7, L"/srv/\u2066x\u2069"}});
    EXPECT_EQ(Rows(L"path").back(), "7 /srv/\\u2066x\\u2069");
}

// The folder is asked about and sent as it reads without its detours, as the list keeps and compares it:
// "/srv/b/../b/" is the listed "/srv/b". A path no file system here could hold is refused with why, and nothing
// is asked or sent.
TEST_F(ScanComputerManageExclusionsTest, AFolderIsComparedAndSentPlainAndOneLongerThanAPathMayBeIsRefused) {
    Connect();
    Box().Calls();
    // "/srv/b/../b/" goes up to "/srv", down to "b" again and loses its last slash, which gives
    // "/srv/b". The fake compares exactly, so the warning appears only if the page asked with that
    // short form.
    folders_->folder = "/srv/b/../b/";
    Click(L"#scan-computer-manage-exclusions-add-path");
    const std::vector<std::string> warned = Box().Calls();
    EXPECT_NE(std::find(warned.begin(), warned.end(), "SetText This path is already excluded"), warned.end());
    application_->HideMessageBox();
    // The "." drops out and "x/.." cancels itself, which leaves the media folder. It exists, so no
    // question about a missing folder comes between the click and the request.
    folders_->folder = home_.Path().string() + "/./media/x/..";
    Click(L"#scan-computer-manage-exclusions-add-path");
    ASSERT_EQ((CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().size()), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcIgnoreList::Method::AddExcludePaths>()[0]), std::vector<std::wstring>{wideMedia_});

    // A baseline: the count must be the same after the refused paths, which shows they were turned
    // away before the service was asked anything.
    const std::size_t asked = CountCalls<IRpcIgnoreList::Method::IsExcludePathExists>();
    // The first path has 1 + 3001 + 1 + 1200 = 4203 bytes, over 4096. Its names are over 255 too,
    // so it also fixes that the whole length is judged first. The second has 5 + 3001 = 3006
    // bytes, which fits, so only its long name is left to refuse.
    const struct {
        std::string folder;
        const char* told;
    } refused[] = {
        {"/" + std::string(3001, 'x') + "/" + std::string(1200, 'y'),
         "SetText The path is too long: a path may hold at most 4096 bytes."},
        {"/srv/" + std::string(3001, 'x'),
         "SetText A name in the path is too long: a file or folder name may hold at most 255 bytes."},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.folder.size());
        Box().Calls();
        folders_->folder = row.folder;
        Click(L"#scan-computer-manage-exclusions-add-path");
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(), row.told), told.end());
        EXPECT_EQ(LightBox(), "MessageBox");
        application_->HideMessageBox();
    }
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::IsExcludePathExists>(), asked);
    EXPECT_EQ((CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().size()), 1u);
}

// An exclusion is every user's: what the service refuses to a user who is no administrator, or fails, is told where
// the user asked (after the question, for a whole file system), and the list stays as the service holds it.
TEST_F(ScanComputerManageExclusionsTest, AFolderTheServiceRefusesOrFailsToExcludeIsToldAndNotListed) {
    Connect();
    // An access refusal gets a sentence of its own. Other errors show the service's own message,
    // tidied into a sentence: "not here" is told as "Not here.". The last row takes the path
    // through the whole file system question, where the request is sent from the answer and not
    // from the click.
    const struct {
        const char* name;
        int error;
        std::string folder;
        const char* told;
    } rows[] = {
        {"refused", RCF::RcfError_AccessDenied, media_,
         "SetText Only an administrator of this computer can exclude files from scanning: an exclusion applies to "
         "every user."},
        {"failed", RCF::RcfError_FeatureNotAvailable, media_, "SetText The change was not made. Not here."},
        {"refused after the question", RCF::RcfError_AccessDenied, "/proc",
         "SetText Only an administrator of this computer can exclude files from scanning: an exclusion applies to "
         "every user."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->Fail<IRpcIgnoreList::Method::AddExcludePaths>(row.error, "not here");
        folders_->folder = row.folder;
        Box().Calls();
        Click(L"#scan-computer-manage-exclusions-add-path");
        if (row.folder == "/proc") {
            ASSERT_EQ(Box().actionType, IMessageBox::ActionType::ExcludeWholeFileSystem);
            // Drops the calls that put the question, so that what is read after the answer can
            // only be the error message.
            Box().Calls();
            Box().Answer(IMessageBox::Left);
        }
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(), row.told), told.end());
        EXPECT_EQ(LightBox(), "MessageBox");
        // A refused or failed request must leave no row behind, so the two entries from SetUp are
        // all there is.
        EXPECT_EQ(Rows(L"path").size(), 2u);
        application_->HideMessageBox();
    }
    // One request for each row: calls that fail are recorded as well, and nothing is tried a
    // second time.
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::AddExcludePaths>(), 3u);
}

// "/" or a mount point turns scanning off for a whole file system: asked first, naming what it turns off, and only
// "Yes" sends it. /proc is a mount point of every process's table.
TEST_F(ScanComputerManageExclusionsTest, AWholeFileSystemIsExcludedOnlyAfterTheUserConfirmsWhatItTurnsOff) {
    Connect();
    const struct {
        const char* folder;
        const char* text;
    } rows[] = {
        {"/",
         "SetText Excluding / turns scanning off for every file on this computer: no scan, custom or scheduled, "
         "looks at any file. Do you want to exclude it?"},
        {"/proc",
         "SetText /proc is where a whole file system is mounted: excluding it turns scanning off for every "
         "file on that file system. Do you want to exclude it?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        fake_->ClearRecords();
        Box().Calls();
        folders_->folder = row.folder;
        Click(L"#scan-computer-manage-exclusions-add-path");
        const std::vector<std::string> asked = Box().Calls();
        // Guards the three indexed reads below, which would run past the end of a shorter list.
        ASSERT_GE(asked.size(), 3u);
        EXPECT_EQ(asked[0], "SetActionType " + std::to_string(IMessageBox::ActionType::ExcludeWholeFileSystem));
        EXPECT_EQ(asked[1], "SetTitle Turn scanning off?");
        EXPECT_EQ(asked[2], row.text);
        EXPECT_EQ(LightBox(), "MessageBox");
        EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::AddExcludePaths>(), 0u);
        // Right is the "No" answer. It sends nothing, and the same folder must then be chosen
        // again to get a new question.
        Box().Answer(IMessageBox::Right);
        EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::AddExcludePaths>(), 0u);
        Click(L"#scan-computer-manage-exclusions-add-path");
        Box().Answer(IMessageBox::Left);
        ASSERT_EQ((CallsOf<IRpcIgnoreList::Method::AddExcludePaths>().size()), 1u);
        EXPECT_EQ(std::get<0>(CallsOf<IRpcIgnoreList::Method::AddExcludePaths>()[0]),
                  std::vector<std::wstring>{StringHelper::ToWide(row.folder)});
        // The answer is spent: another "Yes" adds nothing more.
        Box().SetActionType(IMessageBox::ActionType::ExcludeWholeFileSystem);
        Box().Answer(IMessageBox::Left);
        EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::AddExcludePaths>(), 1u);
    }
}

TEST(RiskyEntriesTest, TheMountTableNamesTheFoldersThatAreWholeFileSystems) {
    using CorvaneDesktop::RiskyEntries::Excluded;
    using CorvaneDesktop::RiskyEntries::WhatExcluding;
    // Lines in the format of Linux's mountinfo, where the fifth field is the mount point and a
    // space in it is written as \040. The third line thus mounts "/media/usb stick".
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:26 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
        "31 22 0:27 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n";
    // Paths are tidied before the lookup: "/home/user/../.." climbs to "/", and "/.." stays at "/"
    // because the root is its own parent. Only an exact mount point counts, so "/media" above one
    // and "/home/user" below one are plain folders. The spelling with a literal \040 names another
    // folder, and a relative or empty path matches nothing.
    const std::pair<const char*, Excluded> cases[] = {
        {"/", Excluded::WholeSystem},
        {"//", Excluded::WholeSystem},
        {"/home", Excluded::WholeFileSystem},
        {"/home/", Excluded::WholeFileSystem},
        {"/home/./", Excluded::WholeFileSystem},
        {"/media/usb stick", Excluded::WholeFileSystem},
        {"/home/user", Excluded::Folder},
        {"/media/usb\\040stick", Excluded::Folder},
        {"/media", Excluded::Folder},
        {"home", Excluded::Folder},
        {"", Excluded::Folder},
        {"/usr/..", Excluded::WholeSystem},
        {"/home/user/../..", Excluded::WholeSystem},
        {"/..", Excluded::WholeSystem},
        {"/home/user/..", Excluded::WholeFileSystem},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(WhatExcluding(path, table), expected) << path;
    // Without a table argument the answer comes from the running system, so these expectations
    // need a Linux machine with /proc mounted.
    EXPECT_EQ(WhatExcluding("/proc"), Excluded::WholeFileSystem);
    EXPECT_EQ(WhatExcluding("/proc/self"), Excluded::Folder);
    // The question is asked on the folder the path leads to.
    EXPECT_EQ(WhatExcluding("/proc/self/.."), Excluded::WholeFileSystem);
    EXPECT_EQ(WhatExcluding("/usr/.."), Excluded::WholeSystem);
    const CorvaneTestSupport::TemporaryFolder folder;
    boost::filesystem::create_symlink("/", folder.Path() / "root");
    boost::filesystem::create_symlink("/proc", folder.Path() / "processes");
    // Symbolic links are followed: a link to "/" is as far-reaching as "/" itself, with or without
    // a slash at its end.
    EXPECT_EQ(WhatExcluding((folder.Path() / "root").string()), Excluded::WholeSystem);
    EXPECT_EQ(WhatExcluding((folder.Path() / "root/").string()), Excluded::WholeSystem);
    EXPECT_EQ(WhatExcluding((folder.Path() / "processes").string()), Excluded::WholeFileSystem);
    // The link is followed in the middle of a path too. This one leads to "/usr", so it counts as
    // a plain folder only where "/usr" is not a mount of its own.
    EXPECT_EQ(WhatExcluding((folder.Path() / "root" / "usr").string()), Excluded::Folder);
    // A part that does not exist must neither throw nor make the path look like a whole file
    // system.
    EXPECT_EQ(WhatExcluding((folder.Path() / "missing" / "..").string()), Excluded::Folder);
}

TEST_F(ScanComputerManageExclusionsTest, CheckedEntriesAreDeletedAfterYesAndGoWhenTheServiceReportsIt) {
    Connect();
    // Row 2 holds id 2. The two delete buttons follow their own lists, so the one for extensions
    // stays disabled.
    ClickRow(L"path", 2);
    EXPECT_FALSE(DeleteDisabled(L"path"));
    EXPECT_TRUE(DeleteDisabled(L"extension"));
    Box().Calls();
    Click(L"#scan-computer-manage-exclusions-delete-path");
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{
                  "SetActionType 6", "SetTitle Confirm Deletion",
                  "SetText Are you sure you want to remove the selected path(s)? This cannot be undone.",
                  "HideButton 1", "SetButtonText 2 No", "SetButtonText 0 Yes", "ShowButton 0", "ShowButton 2"}));
    // Left is button 0, which was labelled "Yes" above.
    Box().Answer(IMessageBox::Left);
    ASSERT_EQ((CallsOf<IRpcIgnoreList::Method::DeleteExcludePaths>().size()), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcIgnoreList::Method::DeleteExcludePaths>()[0]), std::vector<std::uint64_t>{2});
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::DeleteExcludeExtensions>(), 0u);
    EXPECT_EQ(Rows(L"path").size(), 2u);
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsDeleted>(
        std::vector<std::uint64_t>{2});  // ExcludePathsDeleted
    EXPECT_EQ(Rows(L"path"), std::vector<std::string>{"1 /srv/a"});
    // The deleted entry was the only checked one, so with it gone there is nothing left to delete
    // and the button goes back to disabled.
    EXPECT_TRUE(DeleteDisabled(L"path"));

    ClickRow(L"extension", 1);
    Click(L"#scan-computer-manage-exclusions-delete-extension");
    EXPECT_EQ(Box().Calls().front(), "SetActionType 7");
    Box().Answer(IMessageBox::Right);
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::DeleteExcludeExtensions>(), 0u);
    // Another page's question answered "Yes" deletes nothing here.
    for (const auto type : {IMessageBox::ActionType::None, IMessageBox::ActionType::DeleteSelectedQuarantineRecords,
                            IMessageBox::ActionType::DeleteSelectedCustomScanPaths}) {
        Box().SetActionType(type);
        Box().Answer(IMessageBox::Left);
    }
    EXPECT_EQ(CountCalls<IRpcIgnoreList::Method::DeleteExcludeExtensions>() +
                  CountCalls<IRpcIgnoreList::Method::DeleteExcludePaths>(),
              1u);
    // The row is not clicked again: "No" left its check mark in place, so the button still works
    // and id 5 is what gets sent.
    Click(L"#scan-computer-manage-exclusions-delete-extension");
    Box().Answer(IMessageBox::Left);
    ASSERT_EQ((CallsOf<IRpcIgnoreList::Method::DeleteExcludeExtensions>().size()), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcIgnoreList::Method::DeleteExcludeExtensions>()[0]),
              std::vector<std::uint64_t>{5});
}

TEST_F(ScanComputerManageExclusionsTest, TheServicesCallbacksChangeOneListEach) {
    Connect();
    // A checked path, so that clearing the paths has a check mark to take away and the disabled
    // button below means something.
    ClickRow(L"path", 1);
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludeExtensionsAdded>(
        std::vector<ExcludeExtension>{{6, L"vhd"}});  // ExcludeExtensionsAdded
    EXPECT_EQ(Rows(L"extension"), (std::vector<std::string>{"5 iso", "6 vhd"}));
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludeExtensionsDeleted>(
        std::vector<std::uint64_t>{5});  // ExcludeExtensionsDeleted
    EXPECT_EQ(Rows(L"extension"), std::vector<std::string>{"6 vhd"});
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsCleared>();  // ExcludePathsCleared
    EXPECT_TRUE(Rows(L"path").empty());
    EXPECT_TRUE(DeleteDisabled(L"path"));
    EXPECT_EQ(Rows(L"extension"), std::vector<std::string>{"6 vhd"});
    Emit<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludeExtensionsCleared>();  // ExcludeExtensionsCleared
    EXPECT_TRUE(Rows(L"extension").empty());
}

TEST_F(ScanComputerManageExclusionsTest, TheAddExtensionBoxOpensResetAndTheLinksLeadBack) {
    Connect();
    Click(L"#scan-computer-manage-exclusions-add-extension");
    EXPECT_EQ(LightBox(), "ScanAddExceptionType");
    // Whatever the box showed before, it opens empty, with add disabled and no error.
    AddExceptionTypePage().ShowError(L"refused");
    // The box is left with an error, typed text and an enabled button, then hidden. Each of the
    // three is checked after reopening, so a reset that forgets one of them fails.
    driver_->Type(AddExceptionTypeElement(L"#scan-add-exception-type-type"), L"iso");
    AddExceptionTypePage().EnableAdd(true);
    application_->HideScanAddExceptionType();
    Click(L"#scan-computer-manage-exclusions-add-extension");
    EXPECT_EQ(LightBox(), "ScanAddExceptionType");
    EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-type")->GetValue(), L"");
    EXPECT_TRUE(AddExceptionTypeElement(L"#scan-add-exception-type-add")->IsDisabled());
    EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type")->GetAttribute("state-valid"), L"1");
    Click(L"#scan-computer-manage-exclusions-back");
    EXPECT_EQ(Shown(), "ScanComputer");
    // The first link has left the page, so it is shown again before the second link is tried.
    coordinator_->ShowScanComputerManageExclusions();
    Click(L"#scan-computer-manage-exclusions-scan-computer");
    EXPECT_EQ(Shown(), "ScanComputer");
}

TEST_F(ScanComputerManageExclusionsTest, TheStoreKeepsEachIdOnceAndPagesThroughLongLists) {
    paths_.clear();
    // Ids 10 to 19, ten entries for six row elements.
    for (std::uint64_t id = 10; id < 20; ++id) paths_.push_back({id, L"/p" + std::to_wstring(id)});
    Connect();
    // Six row elements: a longer list is paged, and check marks out of view stay.
    ClickRow(L"path", 1);
    // From offset 4 the six rows show the entries at 4 to 9, which are ids 14 to 19. The checked
    // id 10 is then out of view, and scrolling back shows its mark was kept in the store and not
    // in the row.
    MarkupFrame::TableRequest request = driver_->ScrollTable(Table(L"path"), 4);
    EXPECT_EQ(request.total, 10u);
    EXPECT_EQ(Rows(L"path"),
              (std::vector<std::string>{"14 /p14", "15 /p15", "16 /p16", "17 /p17", "18 /p18", "19 /p19"}));
    request = driver_->ScrollTable(Table(L"path"), 0);
    EXPECT_EQ(Rows(L"path").front(), "10 /p10 checked");

    // Id 12 is already there, so the batch stops at it with one logged error: 30 and 31 stay
    // added, 32 after it is not. That makes 10 + 2 = 12 entries, the total expected below.
    View().AddPaths({{30, L"/p30"}, {31, L"/p31"}, {12, L"/again"}, {32, L"/p32"}});
    EXPECT_EQ(Errors("CorvaneDesktop::View::Table::Add").size(), 1u);
    std::vector<std::uint64_t> ids;
    // Ids the table does not hold are passed over and change nothing.
    View().DeletePaths({99, 98});
    EXPECT_EQ(driver_->RequestRows(Table(L"path")).total, 12u);
    // A shorter list starts from its first entry.
    View().DeletePaths({10, 11, 12, 13, 14, 15, 16, 17, 18});
    request = driver_->ScrollTable(Table(L"path"), 4);
    EXPECT_EQ(request.offset, 0u);
    EXPECT_EQ(Rows(L"path"), (std::vector<std::string>{"19 /p19", "30 /p30", "31 /p31"}));
    View().ClearPaths();
    View().GetSelectedPaths(ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(ScanComputerManageExclusionsTest, AFailingStoreIsLoggedAndLeavesItsDeleteButtonDisabled) {
    Connect();
    ClickRow(L"extension", 1);
    // Takes the table away beneath the path store, so that its statements fail from here on. The
    // extension store is a separate one and keeps its check mark and its enabled button.
    View().PathStoreForTesting()->session->exec("drop table noname");
    ClickRow(L"path", 1);
    EXPECT_EQ(Errors("CorvaneDesktop::View::Table::SetChecked").size(), 1u);
    EXPECT_FALSE(Errors("CorvaneDesktop::View::Table::SelectionEmpty").empty());
    // When the store cannot say whether anything is checked, the button is disabled, so nobody can
    // start a deletion from an unknown selection.
    EXPECT_TRUE(DeleteDisabled(L"path"));
    EXPECT_FALSE(DeleteDisabled(L"extension"));
    // The rows keep what they showed.
    driver_->RequestRows(Table(L"path"));
    EXPECT_EQ(Errors("CorvaneDesktop::View::Table::TableDataRequest").size(), 1u);
    EXPECT_EQ(Rows(L"path").size(), 2u);
    std::vector<std::uint64_t> ids;
    View().GetSelectedPaths(ids);
    EXPECT_EQ(Errors("CorvaneDesktop::View::Table::CollectSelected").size(), 1u);
    // Called for their errors: neither may throw out of the view, and each logs once under its own
    // name.
    View().DeletePaths({1});
    View().ClearPaths();
    EXPECT_EQ(Errors("CorvaneDesktop::View::Table::Delete").size(), 1u);
    EXPECT_EQ(Errors("CorvaneDesktop::View::Table::Clear").size(), 1u);
}

// As the program starts: the service is there before the pages load.
class ScanComputerManageExclusionsAtStartTest : public ScanComputerManageExclusionsTest {
  protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp, so the
    // flag is already in place when the base SetUp runs.
    ScanComputerManageExclusionsAtStartTest() { programOrder_ = true; }
};

TEST_F(ScanComputerManageExclusionsAtStartTest, TheExclusionsMadeEarlierAreListed) {
    Connect();
    // The same rows as in the other start order: the lists must load whether the service or the
    // pages come first.
    EXPECT_EQ(Rows(L"path"), (std::vector<std::string>{"1 /srv/a", "2 /srv/b"}));
    EXPECT_EQ(Rows(L"extension"), std::vector<std::string>{"5 iso"});
}

}  // namespace
}  // namespace CorvaneDesktopTests
