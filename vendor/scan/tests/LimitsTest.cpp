// What the engine's limits keep from being scanned is reported as not fully scanned, never as clean, and the log
// names the limit; identical inner copies are scanned once, and a scan that looked at less than everything never
// makes another scan skip content.

#include "CorvaneTestSupport/NestedArchive.h"
#include "ScanEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace ScanEngineTests {
namespace {

constexpr std::uint32_t Warning = 3000;

// A file a little over the engine's 32 MiB size limit: the given beginning, then zeros (a sparse file).
boost::filesystem::path WriteLargeFile(const boost::filesystem::path& path, const std::string& beginning) {
    CorvaneTestSupport::WriteFile(path, beginning);
    EXPECT_EQ(0, ::truncate(path.c_str(), (33 << 20)));
    return path;
}

std::string NestedZips(int levels, const std::string& name, const std::string& content) {
    std::string archive = ZipArchive({{name, content}});
    for (int level = 1; level < levels; ++level) archive = ZipArchive({{"level.zip", archive}});
    return archive;
}

std::string ManyMembers(int count) {
    CorvaneTestSupport::ZipWriter archive;
    for (int i = 0; i < count; ++i) archive.Add("member-" + std::to_string(i) + ".txt", "member " + std::to_string(i));
    return archive.Finish();
}

struct LimitCase {
    const char* name;
    std::function<boost::filesystem::path(const boost::filesystem::path& folder)> make;
    std::int32_t status;
    const char* limit;  // the result name the log line carries
    std::int32_t flag;  // the flag that names it in the record
};

void PrintTo(const LimitCase& sample, std::ostream* out) { *out << sample.name; }

class ScanEngineLimitTest : public ScanEngineTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScanEngineLimitTest, IsReportedAsNotFullyScannedAndNamedInTheLog) {
    const boost::filesystem::path path = GetParam().make(folder_.Path());

    const ScanResult scan = Scan(path);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(GetParam().status, scan.status);
    ASSERT_FALSE(recorder_.records.empty());
    const Record& object = recorder_.records.back();
    EXPECT_EQ(u"", object.innerObject);
    EXPECT_EQ(GetParam().status, object.objectStatus);
    EXPECT_NE(0, object.scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED) << object;
    // The record names the one limit the log names, so a program can tell the user why in words.
    const std::int32_t limits = THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT | THREAT_SCANNER_SCAN_FLAG_DEPTH_LIMIT |
                                THREAT_SCANNER_SCAN_FLAG_COUNT_LIMIT | THREAT_SCANNER_SCAN_FLAG_TIME_LIMIT;
    EXPECT_EQ(GetParam().flag, object.scanStatusFlags & limits) << object;
    EXPECT_TRUE(log_.Holds(Warning, std::string("not fully scanned: ") + GetParam().limit)) << log_.All();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ScanEngineLimitTest,
    ::testing::Values(LimitCase{"LargeFileWithAThreatAtItsStart",
                                [](const boost::filesystem::path& folder) {
                                    return WriteLargeFile(folder / "large.bin", FirstFolderMarker());
                                },
                                THREAT_SCANNER_STATUS_INFECTED, "MaxBytes", THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT},
                      LimitCase{"LargeCleanFile",
                                [](const boost::filesystem::path& folder) {
                                    return WriteLargeFile(folder / "large.bin", "nothing to see\n");
                                },
                                THREAT_SCANNER_STATUS_SCAN_FAILED, "MaxBytes", THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT},
                      LimitCase{"ArchiveOfMoreThanTheScanSize",
                                [](const boost::filesystem::path& folder) {
                                    const boost::filesystem::path path = folder / "zeros.zip";
                                    CorvaneTestSupport::WriteFile(
                                        path, ZipArchive({{"zeros.bin", std::string(24 << 20, '\0')},
                                                          {"more.bin", std::string(24 << 20, '\0')}}));
                                    return path;
                                },
                                THREAT_SCANNER_STATUS_SCAN_FAILED, "MaxBytes", THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT},
                      LimitCase{"NestedDeeperThanTheEngineLooks",
                                [](const boost::filesystem::path& folder) {
                                    const boost::filesystem::path path = folder / "deep.zip";
                                    CorvaneTestSupport::WriteFile(path, NestedZips(20, "eicar.com", Eicar()));
                                    return path;
                                },
                                THREAT_SCANNER_STATUS_SCAN_FAILED, "MaxLevels", THREAT_SCANNER_SCAN_FLAG_DEPTH_LIMIT},
                      LimitCase{"MoreMembersThanTheEngineLooksAt",
                                [](const boost::filesystem::path& folder) {
                                    const boost::filesystem::path path = folder / "many.zip";
                                    CorvaneTestSupport::WriteFile(path, ManyMembers(10050));
                                    return path;
                                },
                                THREAT_SCANNER_STATUS_SCAN_FAILED, "MaxFiles", THREAT_SCANNER_SCAN_FLAG_COUNT_LIMIT}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

using ScanEngineCutObjectTest = ScanEngineTest;

// A program over the size limit is read up to the limit, which cuts off its section table: the deep scan's
// broken-executable heuristic would find the cut part broken, and a whole program is neither broken nor a threat
// for being large. By path, by handle and as a buffer it is not fully scanned, and nothing is found in it; a
// program that is itself cut short on disk is still found broken, and a whole one is clean.
TEST_F(ScanEngineCutObjectTest, AProgramReadOnlyInPartIsNotJudgedFromItsCutPart) {
    constexpr std::uint64_t Large = 33u << 20;
    SetOption(THREAT_SCANNER_OPTION_DEEP_SCAN, 1);
    SetOption(THREAT_SCANNER_OPTION_SCAN_PACKED, 1);
    const boost::filesystem::path large = Write("large-program", CorvaneTestSupport::ProgramHeader(Large));
    ASSERT_EQ(0, ::truncate(large.c_str(), static_cast<off_t>(Large)));
    const boost::filesystem::path whole = Write("whole-program", CorvaneTestSupport::ProgramHeader(1u << 20));
    ASSERT_EQ(0, ::truncate(whole.c_str(), 1 << 20));
    const boost::filesystem::path broken = Write("broken-program", CorvaneTestSupport::ProgramHeader(1u << 20));
    ASSERT_EQ(0, ::truncate(broken.c_str(), 8192));

    const ScanResult brokenScan = Scan(broken);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SUSPICIOUS, brokenScan.status) << "the sample is no broken program";
    EXPECT_EQ(u"Heuristics.Broken.Executable", brokenScan.threatName);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(whole).status);

    const auto expectNotJudged = [this](const ScanResult& scan, const char* how) {
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result) << how;
        EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status) << how;
        EXPECT_EQ(u"", scan.threatName) << how;
        ASSERT_FALSE(recorder_.records.empty()) << how;
        for (const Record& record : recorder_.records) EXPECT_EQ(u"", record.threatName) << how << ": " << record;
        const Record& object = recorder_.records.back();
        EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, object.objectStatus) << how;
        EXPECT_NE(0, object.scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT) << how << ": " << object;
    };
    recorder_.records.clear();
    expectNotJudged(Scan(large), "by path");

    recorder_.records.clear();
    const int descriptor = ::open(large.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ScanResult byHandle;
    const char16_t* threatName = nullptr;
    const std::u16string text = Text(large);
    byHandle.result = Engine().ScanObjectByHandle(instance_, descriptor, text.c_str(), 0, &byHandle.status,
                                                  &byHandle.threatType, &threatName, 7);
    ::close(descriptor);
    byHandle.threatName = threatName ? threatName : u"";
    expectNotJudged(byHandle, "by handle");

    recorder_.records.clear();
    std::string bytes = CorvaneTestSupport::ProgramHeader(Large);
    bytes.resize(Large);
    expectNotJudged(ScanBytes(bytes), "as a buffer");
    EXPECT_TRUE(log_.Holds(Warning, "not fully scanned: MaxBytes")) << log_.All();
}

// A container over the size limit (a message of 33 MiB, made here) whose last part, a program, crosses the cut:
// libclamav reads the message from its start and decodes that part only up to the cut, and the deep scan's
// broken-executable heuristic would judge the program's structure from that part (and the message with it). The
// part is judged as cut, as the message is: nothing is found in it or in the message, which is not fully scanned.
// The control: the same program cut short in a message read whole is found broken. (An archive's directory names
// its members' sizes, and libclamav leaves out a zip or tar member that runs past what it was given.)
TEST_F(ScanEngineCutObjectTest, AnInnerObjectThatCrossesTheCutIsNotJudgedFromItsCutPart) {
    SetOption(THREAT_SCANNER_OPTION_DEEP_SCAN, 1);
    SetOption(THREAT_SCANNER_OPTION_SCAN_PACKED, 1);
    SetOption(THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 1);
    SetOption(THREAT_SCANNER_OPTION_SCAN_EMAIL, 1);
    constexpr std::size_t ProgramSize = 3u << 19;
    std::string program = CorvaneTestSupport::ProgramHeader(ProgramSize);
    program.resize(ProgramSize);
    const ScanResult control =
        ScanBytes(CorvaneTestSupport::MailWithAttachment("program", program.substr(0, ProgramSize / 2)));
    EXPECT_EQ(THREAT_SCANNER_STATUS_SUSPICIOUS, control.status) << "the control: a program cut short is broken";
    EXPECT_EQ(u"Heuristics.Broken.Executable", control.threatName);

    // Header lines fill the message up to its attachment (whose encoding is a third larger than the program), which
    // starts 1 MiB before the cut.
    std::string padding;
    for (int line = 0; padding.size() < (31u << 20); ++line)
        padding += "X-Padding-" + std::to_string(line) + ": " + std::string(1000, 'p') + "\r\n";
    std::string message = CorvaneTestSupport::MailWithAttachment("program", program);
    message.insert(message.find("MIME-Version"), padding);
    ASSERT_GT(message.size(), 33u << 20);
    ASSERT_LT(message.size(), (33u << 20) + (1u << 19));
    recorder_.records.clear();
    const ScanResult scan = Scan(Write("cut.eml", message));
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status);
    EXPECT_EQ(u"", scan.threatName);
    ASSERT_FALSE(recorder_.records.empty());
    for (const Record& record : recorder_.records) EXPECT_EQ(u"", record.threatName) << record;
    EXPECT_NE(0, recorder_.records.back().scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT);
}

using ScanEngineCacheTest = ScanEngineTest;

// Every copy of the middle archive holds sixteen members of 1 GiB: the archive's last member is found, or, when
// a limit ends the scan first, the archive is not fully scanned; it is never clean.
TEST_F(ScanEngineCacheTest, NestedArchiveBombEndsFoundOrNotFullyScanned) {
    const boost::filesystem::path path = Write("bomb.zip", CorvaneTestSupport::NestedArchiveBomb("eicar.com", Eicar()));
    ASSERT_LT(boost::filesystem::file_size(path), 1u << 20);

    const ScanResult scan = Scan(path);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    ASSERT_FALSE(recorder_.records.empty());
    const Record& object = recorder_.records.back();
    RecordProperty("objectStatus", scan.status);
    if (scan.status == THREAT_SCANNER_STATUS_INFECTED) {
        EXPECT_EQ(EicarThreat, scan.threatName);
    } else {
        EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status);
        EXPECT_NE(0, object.scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED) << object;
    }
}

// libclamav's cache knows content, not what a scan looked into: a scan that did not look into archives, or
// skipped a member, must not make a later full scan skip the content it did not see.
TEST_F(ScanEngineCacheTest, AScanThatLookedAtLessDoesNotHideContentFromAFullScan) {
    const boost::filesystem::path archive = Write("sample.zip", ZipArchive({{"eicar.com", Eicar()}}));
    const boost::filesystem::path plain = Write("eicar.com", Eicar());
    Recorder limitedRecorder;
    CThreatScannerStruct* limited = NewInstance(limitedRecorder);

    SetOption(THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 0, limited);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(archive, limited).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(archive).status);

    SetOption(THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 1, limited);
    SetOption(THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE, 10, limited);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, Scan(archive, limited).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(archive).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(plain).status);

    // A scan kept out of the cache still finds what follows clean members.
    SetOption(THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE, 1 << 20, limited);
    const boost::filesystem::path later =
        Write("later.zip", ZipArchive({{"a.txt", "just text"}, {"b.txt", "more text"}, {"eicar.com", Eicar()}}));
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(later, limited).status);

    // Mail left closed: libclamav still looks into the message, the instance does not see inside it.
    const boost::filesystem::path mail = Write("message.eml", MailWithAttachment("eicar.com", Eicar()));
    SetOption(THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE, 0, limited);
    SetOption(THREAT_SCANNER_OPTION_SCAN_EMAIL, 0, limited);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(mail, limited).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(mail).status);
}

// Identical inner copies are looked into once, also by a scan that leaves mail closed (as custom scans do).
TEST_F(ScanEngineCacheTest, IdenticalInnerCopiesAreScannedOnce) {
    const std::string clean = ZipArchive({{"a.txt", "just text"}, {"b.txt", "more text"}});
    CorvaneTestSupport::ZipWriter copies;
    for (int i = 0; i < 64; ++i) copies.Add("copy-" + std::to_string(i) + ".zip", clean);
    copies.Add("eicar.com", Eicar());
    const boost::filesystem::path path = Write("copies.zip", copies.Finish());
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    SetOption(THREAT_SCANNER_OPTION_SCAN_EMAIL, 0);

    const ScanResult scan = Scan(path);

    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status);
    std::size_t textMembers = 0;
    for (const Record& record : recorder_.records)
        if (record.innerObject == u"a.txt") ++textMembers;
    EXPECT_EQ(1u, textMembers) << "identical copies are looked into once";
}

}  // namespace
}  // namespace ScanEngineTests
