// Starting the engine again on another definitions folder swaps in a new compiled engine: new scans use it at
// once, scans already running finish on the engine they started on, and instances live through the swap.

#include "ScanEngineTestSupport.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <boost/filesystem/operations.hpp>

#include <future>
#include <thread>

namespace ScanEngineTests {
namespace {

using ScanEngineReloadTest = ScanEngineTest;

// Counts the entries whose name begins with "engine-": rfind with position 0 can match only at the
// start. The directory iterator throws if the folder does not exist, so call this after a
// successful start.
int EngineFolders() {
    int count = 0;
    for (const auto& entry : boost::filesystem::directory_iterator(CorvaneCommon::DataFolder() / "ScanEngineTemp"))
        if (entry.path().filename().string().rfind("engine-", 0) == 0) ++count;
    return count;
}

TEST_F(ScanEngineReloadTest, SwitchingFoldersChangesTheVerdictForInstancesMadeBefore) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    const boost::filesystem::path marker = Write("marker.txt", SecondFolderMarker());
    std::uint32_t signatures = 0;
    std::uint32_t released = 0;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetDatabaseInformation(instance_, &signatures, &released));
    EXPECT_EQ(2u, signatures);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(eicar).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(marker).status);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(secondDefinitions_));

    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(eicar).status);
    const ScanResult found = Scan(marker);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, found.status);
    EXPECT_EQ(SecondFolderThreat, found.threatName);
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetDatabaseInformation(instance_, &signatures, &released));
    // The second folder holds a single .ndb line, against one hash and one .ndb line in the first.
    EXPECT_EQ(1u, signatures);
    EXPECT_EQ(1, EngineFolders()) << "the replaced engine and its extraction folder are gone";
}

TEST_F(ScanEngineReloadTest, ScanRunningDuringReloadFinishesOnTheOldEngine) {
    // The callback has to fire for the clean first.txt, so that the scan can be held before it
    // reaches eicar.com.
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path archive =
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}}));
    std::promise<void> reachedFirstMember;
    std::promise<void> reloaded;
    std::shared_future<void> reloadDone = reloaded.get_future().share();
    // Runs on the scanning thread and blocks it there. The flag lets only the first call signal,
    // because a second set_value on the same promise would throw.
    recorder_.answer = [&, first = true](const Record&) mutable {
        if (first) {
            first = false;
            reachedFirstMember.set_value();
            reloadDone.wait();
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    // The async policy is required: a deferred task would not start before get(), and the wait
    // below would never end.
    std::future<ScanResult> running = std::async(std::launch::async, [&] { return Scan(archive); });
    reachedFirstMember.get_future().wait();
    // Results are stored now and checked after the scan is released. A fatal assertion here would
    // leave the test with the scan still blocked, and the destructor of the future would wait for
    // it forever.
    const std::int32_t reload = Start(secondDefinitions_);
    // The first folder's engine is still held by the running scan: a third engine is not built.
    const std::int32_t third = Start(firstDefinitions_);
    const int foldersDuringScan = EngineFolders();
    reloaded.set_value();
    const ScanResult scan = running.get();

    EXPECT_EQ(THREAT_SCANNER_SUCCESS, reload);
    EXPECT_EQ(THREAT_SCANNER_BUSY, third);
    EXPECT_EQ(2, foldersDuringScan);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status)
        << "the member after the reload was matched by the old engine";
    EXPECT_EQ(EicarThreat, scan.threatName);
    EXPECT_EQ(1, EngineFolders()) << "the old engine went with its last scan";
    // The lambda refers to locals of this test while recorder_ outlives them, so it is dropped
    // here.
    recorder_.answer = nullptr;
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(archive).status) << "the next scan uses the new engine";
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_)) << "with the old engine gone a start works again";
}

TEST_F(ScanEngineReloadTest, FailedStartKeepsTheRunningEngine) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    const boost::filesystem::path empty = folder_.Path() / "definitions" / "loc3";
    // The folder exists but holds no definitions, so the start fails on its content and not on a
    // missing path.
    boost::filesystem::create_directories(empty);

    EXPECT_EQ(THREAT_SCANNER_LOADING_ENGINE, Start(empty));

    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(eicar).status);
}

}  // namespace
}  // namespace ScanEngineTests
