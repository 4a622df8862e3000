// The history page in this process's page tree against the real service, run as root from a copy of the install
// tree in a mount namespace of the test's own, on-access scanning watching a file system mounted there.

#include "RealTimeProtectionTestSupport.h"

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "WatchedService.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <sys/mount.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

const wchar_t* const HistoryPage = L"RealTimeProtectionHistory";

// A mount namespace of this process alone, made before any thread exists (a process with threads cannot leave its
// namespace); the service the test starts inherits it, so the file system mounted below is seen by nothing else.
const bool PrivateMounts = [] {
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

class RealTimeProtectionHistoryServiceTest : public RealTimeProtectionPageTest {
  protected:
    void SetUp() override {
        if (!PrivateMounts) GTEST_SKIP() << "on-access scanning needs root and a mount namespace of the test's own";
        fs::create_directories(watched_);
        ASSERT_EQ(::mount("tmpfs", watched_.c_str(), "tmpfs", 0, "size=1g"), 0);
        mounted_ = true;
        // The action is the quarantine, as the page should tell: with nothing stored the module disinfects.
        service_.emplace(watched_, "no file is this large", true);
        // The test file waits outside the watched file system until the test copies it in.
        CorvaneTestSupport::WriteFile(staged_, service_->Eicar());
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }
    void TearDown() override {
        if (service_) service_->Stop();
        if (PrivateMounts) PageTree::TearDown();
        if (mounted_) ::umount2(watched_.c_str(), MNT_DETACH);
    }

    // Ping steps until the program is connected, as the worker would run them; false after a minute.
    bool Connect() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            Ping();
            if (CorvaneCommon::ApplicationServer::Instance()->Client() && ShownLightBox() != "ServiceUnavailable")
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) {
        return Element(HistoryPage, L"#real-time-protection-history-table")->AsTable()->Row(i);
    }
    std::wstring Pane() { return Element(HistoryPage, L"#real-time-protection-history-event-details")->GetValue(); }
    // Whether a row of the page shows that record.
    bool Shown(const std::wstring& id) {
        for (std::size_t i = 1; i <= 10; ++i)
            if (Row(i)->GetAttribute("element-id") == id) return true;
        return false;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path watched_ = fs::canonical(folder_.Path()) / "watched";
    const fs::path staged_ = fs::canonical(folder_.Path()) / "staged.com";
    bool mounted_ = false;
    const RCF::RcfInitDeinit framework_;
    std::optional<IntegrationTests::WatchedService> service_;
};

TEST_F(RealTimeProtectionHistoryServiceTest, ADetectionAppearsWithItsDetailsAndGoesWhenDeleted) {
    ASSERT_TRUE(service_->Start());
    Open();
    ASSERT_TRUE(Connect()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    Page<CorvaneDesktop::View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator")
        .ShowRealTimeProtectionHistory();
    RunUntilIdle();
    ASSERT_TRUE(IsShown(HistoryPage));
    // What the start's probe left, if anything, is the newest record so far.
    const std::wstring before = Row(1)->GetAttribute("element-id");

    // The test file copied into the watched folder is caught; the service's RecordAdded brings its row on top.
    const fs::path dropped = watched_ / "drop" / "eicar-copy.com";
    fs::create_directories(dropped.parent_path());
    fs::copy_file(staged_, dropped);
    // Opened once, as a program would; the quarantine then takes it away.
    { std::ifstream opened(dropped.string()); }
    ASSERT_TRUE(driver_->RunUntil(
        [&] {
            const std::wstring id = Row(1)->GetAttribute("element-id");
            return !id.empty() && id != before;
        },
        60s));
    const std::wstring id = Row(1)->GetAttribute("element-id");
    EXPECT_EQ(Row(1)->Child(1)->GetText(), L"Infected file detected");
    EXPECT_FALSE(Row(1)->Child(2)->GetText().empty());

    // Selected, it tells the path, the threat kind and the quarantine.
    ASSERT_TRUE(driver_->Click(Row(1)));
    RunUntilIdle();
    const std::wstring details = Pane();
    EXPECT_EQ(details.find(dropped.wstring() + L" was detected by Real-Time Protection as Virus."), 0u) << details;
    EXPECT_NE(details.find(L"Quarantine action was applied."), std::wstring::npos) << details;

    // Ticked and deleted with Yes: the service reports the deletion and the row goes.
    ASSERT_TRUE(driver_->Click(Row(1)->QuerySelector(L"button")));
    RunUntilIdle();
    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-selected"));
    ASSERT_EQ(ShownLightBox(), "MessageBox");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(driver_->RunUntil([&] { return !Shown(id); }, 60s));
    EXPECT_EQ(Pane(), L"");
}

}  // namespace
}  // namespace CorvaneDesktopTests
