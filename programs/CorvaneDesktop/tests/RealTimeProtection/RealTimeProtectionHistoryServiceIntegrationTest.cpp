// The history page in this process's page tree against the real service, run as root from a copy of the install
// tree in a mount namespace of the test's own, on-access scanning watching a file system mounted there.

#include "RealTimeProtectionTestSupport.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionHistory.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "WatchedServicePages.h"

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <sys/mount.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

const wchar_t* const HistoryPage = L"RealTimeProtectionHistory";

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

    // The ids the rows show, top down.
    std::vector<std::wstring> Ids() {
        std::vector<std::wstring> ids;
        for (std::size_t i = 1; i <= 10; ++i)
            if (Row(i)->HasAttribute("element-id")) ids.push_back(Row(i)->GetAttribute("element-id"));
        return ids;
    }
    // Whether, within a minute, a row's details name the file (and what was done, when given); that row is left
    // selected. The write and a program's open may both be scanned, so one file may have two records, the later
    // finding the file already taken away.
    bool ShowsDetailsOf(const fs::path& file, const std::wstring& done = {}) {
        return CorvaneTestSupport::PollUntil(
            [&] {
                RunUntilIdle();
                for (std::size_t i = 1; i <= 10; ++i) {
                    if (!Row(i)->HasAttribute("element-id") || !driver_->Click(Row(i))) continue;
                    RunUntilIdle();
                    const std::wstring pane = Pane();
                    if (pane.find(file.wstring()) != std::wstring::npos && pane.find(done) != std::wstring::npos)
                        return true;
                }
                return false;
            },
            60s);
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
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    // The program's locale, as the start gives it: record times then read as local dates and times.
    LoadLocalization();
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    Page<CorvaneDesktop::View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator")
        .ShowRealTimeProtectionHistory();
    RunUntilIdle();
    ASSERT_TRUE(IsShown(HistoryPage));
    // The test file copied into the watched folder is caught; the service's RecordAdded brings its row, and
    // selected, the row tells the path, the threat kind and the quarantine.
    const fs::path dropped = watched_ / "drop" / "eicar-copy.com";
    fs::create_directories(dropped.parent_path());
    fs::copy_file(staged_, dropped);
    // Opened once, as a program would; the quarantine then takes it away.
    { std::ifstream opened(dropped.string()); }
    ASSERT_TRUE(ShowsDetailsOf(dropped, L"Quarantine action was applied."));
    std::size_t row = 1;
    while (row < 10 && !Row(row)->HasAttribute("selected")) ++row;
    const std::wstring id = Row(row)->GetAttribute("element-id");
    EXPECT_EQ(Row(row)->Child(1)->GetText(), L"Infected file detected");
    // The time cell is the service's record time as a local date and time: it names the record's local year, and
    // is more than the count of seconds a plain locale would give.
    CorvaneRealTimeProtectionHistory::Record record;
    const auto client = CorvaneCommon::RealTimeProtectionHistoryServer::Instance()->Client();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->QueryRecord(std::stoi(id), record));
    const std::wstring time = Row(row)->Child(2)->GetText();
    EXPECT_EQ(time, StringHelper::LocalTimeText(record.Time));
    const boost::posix_time::ptime recorded = StringHelper::ParseTimeText(StringHelper::ToNarrow(record.Time));
    ASSERT_FALSE(recorded.is_special()) << StringHelper::ToNarrow(record.Time);
    const int year = boost::date_time::c_local_adjustor<boost::posix_time::ptime>::utc_to_local(recorded).date().year();
    EXPECT_NE(time.find(std::to_wstring(year)), std::wstring::npos) << StringHelper::ToNarrow(time);
    EXPECT_NE(time.find_first_not_of(L"0123456789"), std::wstring::npos) << StringHelper::ToNarrow(time);
    const std::wstring details = Pane();
    EXPECT_EQ(details.find(dropped.wstring() + L" was detected by Real-Time Protection as Virus."), 0u) << details;
    EXPECT_NE(details.find(L"Quarantine action was applied."), std::wstring::npos) << details;

    // Ticked and deleted with Yes: the service reports the deletion and the row goes.
    ASSERT_TRUE(driver_->Click(Row(row)->QuerySelector(L"button")));
    RunUntilIdle();
    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-selected"));
    ASSERT_EQ(ShownLightBox(), "MessageBox");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(driver_->RunUntil([&] { return !Shown(id); }, 60s));
    EXPECT_EQ(Pane(), L"");
}

// The history connection made again as `nobody`: the service knows a caller by the credentials its connection was
// made with, so every later call of the page is nobody's.
bool ReconnectHistoryAsNobody() {
    const uid_t nobody = 65534;
    if (::setegid(nobody) != 0 || ::seteuid(nobody) != 0) return false;
    const auto connection = CorvaneCommon::RealTimeProtectionHistoryServer::Instance();
    connection->Disconnect();
    connection->Connect();
    const bool restored = ::seteuid(0) == 0 && ::setegid(0) == 0;
    return restored && connection->Client();
}

TEST_F(RealTimeProtectionHistoryServiceTest, DeletingAsNobodyIsRefusedAndTheRowsStay) {
    ASSERT_TRUE(service_->Start());
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    const fs::path dropped = watched_ / "drop" / "eicar-copy.com";
    fs::create_directories(dropped.parent_path());
    fs::copy_file(staged_, dropped);
    { std::ifstream opened(dropped.string()); }
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    Page<CorvaneDesktop::View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator")
        .ShowRealTimeProtectionHistory();
    RunUntilIdle();
    ASSERT_TRUE(ShowsDetailsOf(dropped));
    if (!ReconnectHistoryAsNobody()) GTEST_SKIP() << "nobody cannot reach the service's sockets here";
    const std::vector<std::wstring> ids = Ids();

    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-all"));
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));
    // Nothing went: the next reload shows the same record on top.
    Page<CorvaneDesktop::View::IRealTimeProtectionHistory>(HistoryPage).RefreshTable();
    RunUntilIdle();
    EXPECT_EQ(Ids(), ids);
}

}  // namespace
}  // namespace CorvaneDesktopTests
