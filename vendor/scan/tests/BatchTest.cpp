// A scan of several open files in one call: small files go to one worker together, and each file's answer stays
// its own (its result, verdict, threat and record flags are those a call of its own gives it), whatever lies
// beside it in the batch: a threat, a threat inside an archive (whose members the worker asks about in the middle
// of the batch), an empty file, a file too large for a batch, a FIFO, a descriptor that is no file. A stop asked
// for in the middle leaves the rest without a verdict, never clean.

#include "ScanEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ScanEngineTests {
namespace {

using ScanEngineBatchTest = ScanEngineTest;

// Each file scanned by a call of its own, as the batch is compared with.
ScanResult Alone(const EntryPoints& engine, CThreatScannerStruct* instance, const boost::filesystem::path& file,
                 const std::vector<Record>& records) {
    ScanResult scan;
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const std::u16string path = Text(file);
    const char16_t* threatName = nullptr;
    scan.result = engine.ScanObjectByHandle(instance, descriptor, path.c_str(), 0, &scan.status, &scan.threatType,
                                            &threatName, 4242);
    if (threatName) scan.threatName = threatName;
    if (descriptor >= 0) ::close(descriptor);
    // The flags of the file's own last record.
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        if (record->objectPath == path && record->innerObject.empty()) {
            scan.scanStatusFlags = record->scanStatusFlags;
            break;
        }
    return scan;
}

TEST_F(ScanEngineBatchTest, EveryFileOfABatchGetsTheAnswerACallOfItsOwnGivesIt) {
    SetOption(THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 1);
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    std::vector<boost::filesystem::path> files = {
        Write("clean.txt", "a perfectly ordinary text file\n"),
        Write("eicar.com", Eicar()),
        Write("empty.txt", ""),
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member\n"}, {"eicar.com", Eicar()}})),
        Write("large.bin", std::string(600u << 10, 'x') + FirstFolderMarker()),
        Write("marker.txt", "before " + FirstFolderMarker() + " after"),
        Write("last.txt", "the last clean one\n"),
    };
    const boost::filesystem::path fifo = folder_.Path() / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    files.push_back(fifo);
    std::vector<ScanResult> alone;
    for (const auto& file : files) alone.push_back(Alone(Engine(), instance_, file, recorder_.records));
    recorder_.records.clear();

    std::int32_t call = -1;
    const std::vector<ScanResult> together = ScanTogether(files, &call);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, call);
    ASSERT_EQ(files.size(), together.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        EXPECT_EQ(alone[i].result, together[i].result);
        EXPECT_EQ(alone[i].status, together[i].status);
        EXPECT_EQ(alone[i].threatType, together[i].threatType);
        EXPECT_EQ(alone[i].threatName, together[i].threatName);
        EXPECT_EQ(alone[i].scanStatusFlags, together[i].scanStatusFlags);
    }
    // The sample is what it should be, not merely alike in both.
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, together[0].status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, together[1].status);
    EXPECT_EQ(EicarThreat, together[1].threatName);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, together[3].status);
    EXPECT_NE(0, together[3].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_INNER_THREAT);
    EXPECT_EQ(FirstFolderThreat, together[4].threatName) << "a file too large for the batch goes alone";
    EXPECT_EQ(FirstFolderThreat, together[5].threatName);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, together[6].status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, together[7].status);
    EXPECT_NE(0, together[7].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE);
    // Each file reported its own record once, named by its own path.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::size_t own = 0;
        for (const Record& record : recorder_.records)
            own += record.objectPath == Text(files[i]) && record.innerObject.empty() ? 1 : 0;
        EXPECT_EQ(1u, own) << files[i];
    }
}

TEST_F(ScanEngineBatchTest, AStopInTheMiddleLeavesTheRestWithoutAVerdict) {
    std::vector<boost::filesystem::path> files;
    for (int i = 0; i < 6; ++i) files.push_back(Write("clean" + std::to_string(i) + ".txt", "clean text\n"));
    // The first file's record asks the scan to stop.
    recorder_.answer = [](const Record&) { return THREAT_SCANNER_ACTION_ABORT; };
    const std::vector<ScanResult> together = ScanTogether(files);
    recorder_.answer = nullptr;
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, together[0].result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, together[0].status);
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_EQ(THREAT_SCANNER_STOPPED, together[i].result) << i;
    // The stop went with the call.
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, ScanTogether({files.back()}).front().status);
}

TEST_F(ScanEngineBatchTest, WhatIsNoBatchIsRefusedAndADescriptorThatIsNoFileTellsItsOwn) {
    const boost::filesystem::path clean = Write("clean.txt", "clean text\n");
    std::int32_t call = -1;
    ScanTogether({}, &call);
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, call) << "no file";
    ScanTogether(std::vector<boost::filesystem::path>(THREAT_SCANNER_BATCH_LIMIT + 1, clean), &call);
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, call) << "more than a batch takes";
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().ScanObjectsByHandle(instance_, nullptr, 1, 0));

    const std::vector<ScanResult> answers = ScanTogether({clean, folder_.Path() / "missing", clean}, &call);
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, call);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, answers[0].status);
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE, answers[1].result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, answers[2].status);
}

}  // namespace
}  // namespace ScanEngineTests
