// The notification center's list in this process's page tree against the real service, run from a copy of the
// install tree with the test signature database and no quick or full scan yet, the notice service played by the
// loopback SOAP test server.

#include "LoopbackPort.h"
#include "PageTree.h"
#include "ServiceClient.h"

#include "CorvaneServiceKernel/IRpcNotice.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneTestSupport::SoapTestServer;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const wchar_t* const ListPage = L"NotificationCenter";

// The notice service's answer: the fixture's notice with the test's title and detail address.
SoapTestServer::Answer NoticeAnswer(const std::string& title, const std::string& address) {
    std::string body = SoapTestServer::Fixture(CORVANE_NOTICE_FIXTURES "/notice-soap11.xml");
    body = std::regex_replace(body, std::regex("<Title>[^<]*</Title>"), "<Title>" + title + "</Title>");
    body =
        std::regex_replace(body, std::regex("<DetailUrl>[^<]*</DetailUrl>"), "<DetailUrl>" + address + "</DetailUrl>");
    SoapTestServer::Answer answer;
    answer.body = body;
    answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

class NotificationCenterServiceTest : public PageTree {
  protected:
    void SetUp() override {
        IntegrationTests::CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        CorvaneTestSupport::WriteFile(settings_,
                                      "{\"notices\": {\"endpoint\": \"" + soap_.Url("/notices.asmx") + "\"}}");
        ::chmod(settings_.c_str(), 0600);
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }

    fs::path InstallFolder() const { return installRoot_ / IntegrationTests::InstallFolderName; }
    bool RowShown(const wchar_t* row) { return Drawn(ListPage, std::wstring(L"#notification-center-") + row); }
    bool Until(const std::function<bool()>& condition) { return driver_->RunUntil(condition, 60s); }
    std::wstring PendingCount() { return Element(L"Home", L"#home-pending-notifications-count")->GetText(); }
    // The user's choice of a drop-down's entry; the drop-down's entry afterwards.
    std::int32_t Choose(const wchar_t* row, std::int32_t entry) {
        const auto select = Element(ListPage, std::wstring(L"#notification-center-") + row + L"-select");
        EXPECT_TRUE(driver_->Select(select, entry));
        RunUntilIdle();
        return select->AsSelect()->SelectedValue();
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const fs::path settings_ = folder_.Path() / "WebServices.json";
    SoapTestServer soap_;
    const CorvaneTestSupport::ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    const RCF::RcfInitDeinit framework_;
};

TEST_F(NotificationCenterServiceTest, TheOldScanRowFollowsItsActionsAndAResetAndANoticeIsShownOpenedAndDismissed) {
    IntegrationTests::RunningService service(InstallFolder());
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    auto center = Direct<Kernel::IRpcNotificationCenter>();
    ASSERT_TRUE(Until([&] { return center.Actual(Kernel::NotificationType::SystemScanOld); }));

    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    // What the start's first steps logged is theirs; from here on no call fails.
    const std::size_t failedBefore = logger_->Count(4000, L"RCF::");
    ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
    ASSERT_TRUE(Until([&] { return RowShown(L"system-scan-old"); }));
    EXPECT_TRUE(Drawn(ListPage, L"#notification-center-notifications"));

    // Postponed: the row stays, the service has it postponed, the dashboard counts one less.
    ASSERT_TRUE(Until([&] { return !PendingCount().empty(); }));
    const std::uint64_t pending = center.ActualNotificationsCount();
    ASSERT_GE(pending, 1u);
    ASSERT_TRUE(Until([&] {
        return PendingCount().find(std::to_wstring(pending) + L" pending") != std::wstring::npos;
    })) << StringHelper::ToNarrow(PendingCount());
    EXPECT_EQ(Choose(L"system-scan-old", 2), 0);
    ASSERT_TRUE(Until([&] { return center.Postponed(Kernel::NotificationType::SystemScanOld); }));
    ASSERT_TRUE(Until([&] {
        return PendingCount().find(std::to_wstring(pending - 1) + L" pending") != std::wstring::npos;
    })) << StringHelper::ToNarrow(PendingCount());
    EXPECT_TRUE(RowShown(L"system-scan-old"));
    EXPECT_EQ(center.ActualNotificationsCount(), pending - 1);

    // Ignored: the row goes; a reset brings it back.
    EXPECT_EQ(Choose(L"system-scan-old", 3), 0);
    ASSERT_TRUE(Until([&] { return !RowShown(L"system-scan-old"); }));
    EXPECT_TRUE(center.Ignored(Kernel::NotificationType::SystemScanOld));
    Direct<Kernel::IRpcReset>().Reset();
    ASSERT_TRUE(Until([&] { return RowShown(L"system-scan-old"); }));
    EXPECT_FALSE(center.Ignored(Kernel::NotificationType::SystemScanOld));

    // A notice from the web service: its row with its title, its page at an address that answers, and yes
    // dismisses it.
    const LoopbackPort detail(true);
    const std::wstring address = L"http://" + detail.HostAndPort() + L"/notice";
    soap_.Enqueue("/notices.asmx", NoticeAnswer("Read &lt;this&gt;", StringHelper::ToNarrow(address)));
    Direct<Kernel::IRpcNotice>().CheckForNotice("en");
    ASSERT_TRUE(Until([&] { return RowShown(L"notice"); }));
    ASSERT_TRUE(Until([&] {
        return Element(ListPage, L"#notification-center-notice-content")->GetText() == L"Read <this>";
    })) << StringHelper::ToNarrow(Element(ListPage, L"#notification-center-notice-content")->GetText());
    ASSERT_TRUE(Click(ListPage, L"#notification-center-notice-learn-more"));
    ASSERT_TRUE(IsShown(L"NotificationCenterNoticeContent")) << ShownLightBox();
    EXPECT_EQ(Element(L"NotificationCenterNoticeContent", L"#notification-center-notice-address")->GetText(), address);
    ASSERT_TRUE(Click(L"NotificationCenterNoticeContent", L"#notification-center-notice-yes"));
    EXPECT_EQ(shell_->opened, std::vector<std::string>{StringHelper::ToNarrow(address)});
    EXPECT_TRUE(IsShown(ListPage));
    ASSERT_TRUE(Until([&] { return !RowShown(L"notice"); }));
    // Dismissed, the module has no current notice: nothing actual of the kind any more.
    EXPECT_FALSE(center.Actual(Kernel::NotificationType::Notice));

    // The connection held all along.
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), failedBefore);
}

}  // namespace
}  // namespace CorvaneDesktopTests
