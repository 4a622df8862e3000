// The software update page: the application's record, its release notes, and update-now through the web installer,
// on the whole page tree against the fake service.

#include "PageTree.h"
#include "UpdaterProduct.h"

#include "CorvaneDesktop/Home/HomeSoftwareUpdateAvailablePresenter.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PlatformShell/Shell.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable;
using CorvaneTestSupport::ScopedEnvironment;

InstallerComponent Component(int id, const std::wstring& version, const std::wstring& notes) {
    InstallerComponent component;
    component.Id = static_cast<CorvaneUpdaterKernel::ComponentId::Enum>(id);
    component.AvailableVersion = version;
    component.Notes = notes;
    return component;
}

class SoftwareUpdateTest : public PageTree {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        Platform::Shell::SetShellForTesting(elevating_);
        fake_->On<IRpcNotificationCenter::Method::Actual>(
            [](NotificationType::Enum& type) { return type == NotificationType::SoftwareUpdateAvailable; });
    }

    std::wstring Html(const wchar_t* selector) { return Element(L"HomeSoftwareUpdateAvailable", selector)->GetHtml(); }

    // The updater product installed in the temporary folder, with a web installer that writes its arguments.
    void InstallUpdater(bool withInstaller) {
        const boost::filesystem::path folder = temporary_.Path() / "updater";
        UpdaterProduct::List(products_, folder);
        if (withInstaller) UpdaterProduct::WriteRecorder(folder / "CorvaneWebInstaller", "started $#", started_);
    }

    // What the web installer wrote, once it ran.
    std::string Started() { return UpdaterProduct::Read(started_); }

    // Connected, the tree loaded, and the page chosen by a Home click.
    void OpenPage() {
        Ping();
        Open();
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        ASSERT_TRUE(IsShown(L"HomeSoftwareUpdateAvailable"));
    }

    bool WindowClosed() { return driver_->GetWindowState(Window().GetWindow()).closed; }

    const std::shared_ptr<ElevatingShell> elevating_ = std::make_shared<ElevatingShell>();
    const CorvaneTestSupport::TemporaryFolder temporary_;
    const boost::filesystem::path products_ = temporary_.Path() / "InstalledProducts.json";
    const boost::filesystem::path started_ = temporary_.Path() / "started";
    const ScopedEnvironment productsSetting_{"CORVANE_INSTALLED_PRODUCTS", products_.string()};
};

TEST_F(SoftwareUpdateTest, TheNotesBecomeListItems) {
    const struct {
        const char* name;
        std::wstring notes;
        std::vector<std::wstring> items;
    } rows[] = {
        {"text around two notes, the second over two lines",
         L"before<note>Faster scans</note>between<note>New\nlook</note>after",
         {L"Faster scans", L"New\nlook"}},
        {"a second opening tag belongs to the first note", L"<note>a<note>b</note>", {L"a<note>b"}},
        {"capital tags are no notes", L"<NOTE>a</NOTE><Note>b</Note>", {}},
        {"no tag at all", L"just text", {}},
        {"an empty note", L"<note></note>", {L""}},
        {"markup is kept", L"<note><b>bold</b> &amp; more</note>", {L"<b>bold</b> &amp; more"}},
        {"an opening tag without its end ends the notes", L"<note>a</note><note>b", {L"a"}},
    };
    for (const auto& row : rows) {
        std::vector<std::wstring> parsed;
        HomeSoftwareUpdateAvailable::ParseNotes(row.notes, parsed);
        EXPECT_EQ(parsed, row.items) << row.name;
    }
}

TEST_F(SoftwareUpdateTest, ThePageShowsTheFirstApplicationRecordAndKeepsItWhenNothingBetterComes) {
    std::vector<InstallerComponent> components = {Component(2, L"9.9", L"<note>engine</note>"),
                                                  Component(3, L"8.8", L"<note>other</note>"),
                                                  Component(8, L"11.2.0.1", L"<note>one</note><note><i>two</i></note>"),
                                                  Component(8, L"12.0.0.0", L"<note>second record</note>")};
    bool available = true;
    fake_->On<IRpcApplicationUpdater::Method::IsNewVersionAvailable>(
        [&](std::vector<InstallerComponent>& list, std::wstring&, bool&) {
            list = components;
            return available;
        });
    OpenPage();
    EXPECT_EQ(Html(L"#home-software-update-available-version"), L"11.2.0.1");
    EXPECT_EQ(Html(L"#home-software-update-available-notes"), L"<li>one</li><li><i>two</i></li>");
    // This system is no version that asks an administrator's consent.
    EXPECT_EQ(
        Element(L"HomeSoftwareUpdateAvailable", L"#home-software-update-available-update-now")->GetAttribute("shield"),
        L"no");

    const struct {
        const char* name;
        std::function<void()> raise;
        const wchar_t* version;
        const wchar_t* notes;
        std::size_t noComponent, emptyNotes;
    } rows[] = {
        {"not available any more",
         [&] {
             available = false;
             components = {Component(8, L"13", L"<note>x</note>")};
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         },
         L"11.2.0.1", L"<li>one</li><li><i>two</i></li>", 0, 0},
        {"a list without the application",
         [&] {
             Emit<IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
                 std::vector<InstallerComponent>{Component(2, L"1", L"n")}, std::wstring(), false);
         },
         L"11.2.0.1", L"<li>one</li><li><i>two</i></li>", 1, 0},
        {"empty notes",
         [&] {
             Emit<IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
                 std::vector<InstallerComponent>{Component(8, L"14", L"")}, std::wstring(), false);
         },
         L"14", L"<li>one</li><li><i>two</i></li>", 0, 1},
        {"notes without tags",
         [&] {
             Emit<IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
                 std::vector<InstallerComponent>{Component(8, L"15", L"plain")}, std::wstring(), false);
         },
         L"15", L"", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        logger_->Clear();
        row.raise();
        EXPECT_EQ(Html(L"#home-software-update-available-version"), row.version);
        EXPECT_EQ(Html(L"#home-software-update-available-notes"), row.notes);
        const auto noComponent = logger_->Find(4000, L"no application component");
        EXPECT_EQ(noComponent.size(), row.noComponent);
        for (const auto& line : noComponent)
            EXPECT_EQ(line.function, "CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable::UpdateDescription");
        const auto emptyNotes = logger_->Find(4000, L"empty notes");
        EXPECT_EQ(emptyNotes.size(), row.emptyNotes);
        for (const auto& line : emptyNotes)
            EXPECT_EQ(line.function, "CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable::UpdateNotes");
    }
}

TEST_F(SoftwareUpdateTest, UpdateNowStartsTheWebInstallerAndClosesTheWindow) {
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    InstallUpdater(true);
    OpenPage();
    ASSERT_TRUE(Click(L"HomeSoftwareUpdateAvailable", L"#home-software-update-available-update-now"));
    EXPECT_EQ(Started(), "started 0");
    EXPECT_TRUE(elevating_->elevated.empty());
    EXPECT_TRUE(WindowClosed());
}

TEST_F(SoftwareUpdateTest, ARefusedStartIsTriedElevatedAndAFailedOneKeepsTheWindow) {
    // The installer is missing, so the plain start fails as a refused one does.
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    InstallUpdater(false);
    OpenPage();
    elevating_->result = EPERM;
    ASSERT_TRUE(Click(L"HomeSoftwareUpdateAvailable", L"#home-software-update-available-update-now"));
    const std::string installer = (temporary_.Path() / "updater" / "CorvaneWebInstaller").string();
    EXPECT_EQ(elevating_->elevated, std::vector<std::string>{installer});
    EXPECT_EQ(logger_->Count(2000, L"Couldn't create process"), 1u);
    EXPECT_EQ(logger_->Count(4000, L"Couldn't run as administrator"), 1u);
    EXPECT_FALSE(WindowClosed());

    elevating_->result = 0;
    ASSERT_TRUE(Click(L"HomeSoftwareUpdateAvailable", L"#home-software-update-available-update-now"));
    EXPECT_EQ(elevating_->elevated.size(), 2u);
    EXPECT_TRUE(WindowClosed());
}

TEST_F(SoftwareUpdateTest, AProgramThatNeedsAnAdministratorIsStartedElevatedForAnotherUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root starts every program itself";
    InstallUpdater(true);
    OpenPage();
    ASSERT_TRUE(Click(L"HomeSoftwareUpdateAvailable", L"#home-software-update-available-update-now"));
    EXPECT_EQ(elevating_->elevated.size(), 1u);
    EXPECT_FALSE(boost::filesystem::exists(started_));
    EXPECT_TRUE(WindowClosed());
}

TEST_F(SoftwareUpdateTest, WithoutTheUpdaterNothingStartsAndTheWindowStays) {
    std::ofstream(products_.string()) << R"({"products": []})";
    OpenPage();
    ASSERT_TRUE(Click(L"HomeSoftwareUpdateAvailable", L"#home-software-update-available-update-now"));
    EXPECT_EQ(logger_->Count(4000, L"updater is not installed"), 1u);
    EXPECT_TRUE(elevating_->elevated.empty());
    EXPECT_FALSE(WindowClosed());
}

}  // namespace
}  // namespace CorvaneDesktopTests
