// The desktop's page tree in this process against the real service, run from a copy of the install tree: the
// connection's light box, the service's page and restore requests, the language and gaming mode end to end.

#include "PageTree.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/LanguageTable.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "InstalledService.h"
#include "Localization/ILocale.h"
#include "MarkupFrame/ISelectElement.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

template <class Interface>
Kernel::RcfClient<Interface> Client() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

// A message catalogue with its header entry alone: the Localization library offers its language and makes its
// locale.
std::string EmptyCatalogue() {
    const std::string header = "Content-Type: text/plain; charset=UTF-8\n";
    // Magic, revision, one message, the originals' table at 28, the translations' at 36, no hash table; the
    // empty original at 44, its translation after it.
    const std::uint32_t words[] = {0x950412de, 0, 1, 28, 36, 0, 44, 0, 44, static_cast<std::uint32_t>(header.size()),
                                   45};
    std::string catalogue(reinterpret_cast<const char*>(words), sizeof words);
    catalogue += '\0';
    catalogue += header;
    catalogue += '\0';
    return catalogue;
}

// The default skin, with a German catalogue.
class SkinWithGerman : public CorvaneDesktopTest::MemoryStorage {
  public:
    bool Exists(const std::wstring& path) override {
        return MemoryStorage::Exists(path) || CorvaneDesktopTest::DefaultSkin()->Exists(path);
    }
    std::string Read(const std::wstring& path) override {
        return MemoryStorage::Exists(path) ? MemoryStorage::Read(path) : CorvaneDesktopTest::DefaultSkin()->Read(path);
    }
};

class DesktopServiceTest : public PageTree {
  protected:
    void SetUp() override {
        IntegrationTests::CopyInstallTree(InstallRoot, installRoot_);
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }

    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override {
        if (!skin_) {
            skin_ = DllHelper::Create<SkinWithGerman>();
            skin_->Put(L"locale/de/LC_MESSAGES/CorvaneDesktop.mo", EmptyCatalogue());
        }
        return skin_;
    }

    fs::path InstallFolder() const { return installRoot_ / IntegrationTests::InstallFolderName; }

    // Ping steps until the condition holds, as the worker would run them; false after a minute.
    bool PingUntil(const std::function<bool()>& condition) {
        if (CorvaneTestSupport::PollUntil(
                [&] {
                    Ping();
                    return condition();
                },
                60s))
            return true;
        ADD_FAILURE() << "still shown: " << ShownLightBox();
        return false;
    }

    // Connected, the service-unavailable page withdrawn (without definitions in the copy, the scanner asks for
    // them in its place).
    bool Connected() {
        return CorvaneCommon::ApplicationServer::Instance()->Client() && ShownLightBox() != "ServiceUnavailable";
    }

    bool Visible(const std::wstring& selector) { return Element(L"AppManagement", selector)->IsVisible(); }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    boost::intrusive_ptr<SkinWithGerman> skin_;
};

TEST_F(DesktopServiceTest, TheTreeFollowsTheServiceItsPageRequestsAndItsGamingMode) {
    Open();
    Ping();
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    {
        IntegrationTests::RunningService service(InstallFolder());
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
        ASSERT_TRUE(PingUntil([&] { return Connected(); }));

        // A page request of another program comes back through the service.
        Client<Kernel::IRpcApplication>().ShowPage(static_cast<Kernel::Page::Enum>(1));
        ASSERT_TRUE(driver_->RunUntil(
            [&] { return Element(L"Features", L"#features-show-scan")->GetAttribute("active") == L"true"; }, 60s));
        EXPECT_TRUE(IsShown(L"ScanCoordinator"));

        // Gaming mode switched on from the page; the service's callback brings the switch to "on".
        ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
        ASSERT_TRUE(driver_->RunUntil([&] { return Visible(L"#app-management-disabled-gaming-mode"); }, 60s));
        ASSERT_TRUE(Click(L"AppManagement", L"#app-management-disabled-gaming-mode"));
        EXPECT_TRUE(driver_->RunUntil(
            [&] {
                return Visible(L"#app-management-gaming-mode-on") && Visible(L"#app-management-enabled-gaming-mode") &&
                       !Visible(L"#app-management-disabled-gaming-mode");
            },
            60s));
        EXPECT_TRUE(Client<Kernel::IRpcGamingMode>().Enabled());

        Window().ShowAbout();
    }
    // Stopped: the service-unavailable page alone.
    ASSERT_TRUE(PingUntil([&] { return ShownLightBox() == "ServiceUnavailable"; }));
    Window().HideServiceUnavailable();
    EXPECT_EQ(ShownLightBox(), "none");
    Window().ShowServiceUnavailable();

    IntegrationTests::RunningService again(InstallFolder());
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    EXPECT_TRUE(PingUntil([&] { return Connected(); }));
}

TEST_F(DesktopServiceTest, AChosenLanguageIsStoredByTheServiceAndComesBackAsTheLanguageInForce) {
    LoadLocalization();
    Open();
    IntegrationTests::RunningService service(InstallFolder());
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    ASSERT_TRUE(PingUntil([&] { return Connected(); }));
    ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
    const auto list = Element(L"AppManagement", L"#app-management-locale");
    // German is offered: the skin holds its catalogue.
    ASSERT_TRUE(Element(L"AppManagement", L"#app-management-locale option[value=\"1\"]")->IsVisible());

    ASSERT_TRUE(driver_->Select(list, 1));
    const auto director = CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(driver_->RunUntil([&] { return director->CurrentLocale()->Id() == 1u; }, 60s));
    EXPECT_EQ(list->AsSelect()->SelectedValue(), 1);

    sqlitepp::session session(CorvaneDesktop::LanguageDatabasePath().string(), sqlitepp::open_flags::read_only);
    std::int64_t locale = -1;
    sqlitepp::statement select(session);
    select << "select locale_id from options", sqlitepp::into(locale);
    ASSERT_TRUE(select.exec());
    EXPECT_EQ(locale, 1);
}

TEST_F(DesktopServiceTest, ASecondStartHandsOverToTheWindowHereAndEnds) {
    Open();
    IntegrationTests::RunningService service(InstallFolder());
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    ASSERT_TRUE(PingUntil([&] { return Connected(); }));
    // This process is the running desktop of the session.
    const boost::shared_ptr<SystemHelper::SessionLock> lock =
        SystemHelper::SessionLock::TryAcquire(CorvaneDesktop::SingleInstanceLockName);
    ASSERT_TRUE(lock);
    Window().Minimize();
    const std::uint64_t front = driver_->GetWindowState(Window().GetWindow()).frontOrder;

    pid_t second = 0;
    EXPECT_EQ(ServiceProgramsTestSupport::RunProgram(InstallFolder() / "CorvaneDesktop", {}, {}, &second), 0);
    EXPECT_THAT(
        ServiceProgramsTestSupport::Messages(ServiceProgramsTestSupport::ReadProgramLog("CorvaneDesktop", second)),
        ::testing::Contains(L"Desktop already started"));
    ASSERT_TRUE(driver_->RunUntil([&] { return !driver_->GetWindowState(Window().GetWindow()).minimized; }, 60s));
    EXPECT_GT(driver_->GetWindowState(Window().GetWindow()).frontOrder, front);
}

}  // namespace
}  // namespace CorvaneDesktopTests
