// What the engine finds and how it reports each object: plain files, archive members at any depth, e-mail
// attachments, and the same content through every scan entry point.

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "ScanEngineTestSupport.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ScanEngineTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ObjectType;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneAntiMalwareEngine::ThreatType;

// The engine's numbers are the suite's: the module passes them through without a table.
static_assert(THREAT_SCANNER_STATUS_SCAN_FAILED == ObjectStatus::ScanFailed);
// A number changed on one side alone stops the build here. At run time it would pass through
// unnoticed and be read as a different status.
static_assert(THREAT_SCANNER_STATUS_CLEAN == ObjectStatus::Clean);
static_assert(THREAT_SCANNER_STATUS_DISINFECTED == ObjectStatus::Disinfected);
static_assert(THREAT_SCANNER_STATUS_INFECTED == ObjectStatus::Infected);
static_assert(THREAT_SCANNER_STATUS_SUSPICIOUS == ObjectStatus::Suspicious);
static_assert(THREAT_SCANNER_STATUS_DELETED == ObjectStatus::Deleted);
static_assert(THREAT_SCANNER_STATUS_MOVED == ObjectStatus::Moved);
static_assert(THREAT_SCANNER_STATUS_HIDDEN == ObjectStatus::Hidden);
static_assert(THREAT_SCANNER_STATUS_UPDATE_FAILED == ObjectStatus::UpdateFailed);
static_assert(THREAT_SCANNER_STATUS_DELETED_REBOOT == ObjectStatus::DeletedReboot);
static_assert(THREAT_SCANNER_STATUS_PASSWORD_PROTECTED == ObjectStatus::PasswordProtected);
static_assert(THREAT_SCANNER_STATUS_MOVED_REBOOT == ObjectStatus::MovedReboot);
// Threat types are held to the same rule, since a scan hands its threat type back as a bare 32-bit
// number that no compiler would check.
static_assert(THREAT_SCANNER_THREAT_VIRUS == ThreatType::Virus);
static_assert(THREAT_SCANNER_THREAT_SPYWARE == ThreatType::Spyware);
static_assert(THREAT_SCANNER_THREAT_ADWARE == ThreatType::Adware);
static_assert(THREAT_SCANNER_THREAT_SPAM == ThreatType::Spam);
static_assert(THREAT_SCANNER_THREAT_ROOTKIT == ThreatType::Rootkit);
static_assert(THREAT_SCANNER_THREAT_DIALER == ThreatType::Dialer);
static_assert(THREAT_SCANNER_THREAT_APP == ThreatType::App);
static_assert(THREAT_SCANNER_THREAT_ARCH_BOMB == ThreatType::ArchBomb);
static_assert(THREAT_SCANNER_OBJECT_FILE == ObjectType::File);
static_assert(THREAT_SCANNER_OBJECT_BOOT_SECTOR == ObjectType::BootSector);
static_assert(THREAT_SCANNER_OBJECT_MIME_MESSAGE == ObjectType::MimeMessage);
static_assert(THREAT_SCANNER_OBJECT_STREAM == ObjectType::Stream);
// Actions travel the other way: the receiver of a record answers with one of these numbers, so a
// mismatch would make the engine carry out a different action from the one asked for.
static_assert(THREAT_SCANNER_ACTION_NONE == ScanAction::None);
static_assert(THREAT_SCANNER_ACTION_ABORT == ScanAction::Abort);
static_assert(THREAT_SCANNER_ACTION_DISINFECT == ScanAction::Disinfect);
static_assert(THREAT_SCANNER_ACTION_DELETE == ScanAction::Delete);
static_assert(THREAT_SCANNER_ACTION_QUAR_COPY == ScanAction::QuarCopy);
static_assert(THREAT_SCANNER_ACTION_QUAR_MOVE == ScanAction::QuarMove);
static_assert(THREAT_SCANNER_ACTION_QUAR_MOVE_ARCH == ScanAction::QuarMoveArch);
static_assert(THREAT_SCANNER_ACTION_SKIP == ScanAction::Skip);

// The parts of a record a case pins down; the object path is always the scanned file's.
struct Expected {
    std::int32_t objectType;
    std::u16string parentContainers;  // "$" stands for the scanned file's path
    // Empty in the record of the scanned file itself; for a member it is the name inside its
    // nearest container alone, with the outer containers left to parentContainers.
    std::u16string innerObject;
    // Counts the containers around the object: 0 for the scanned file, 1 for a member of it, 2 for
    // a member of an archive inside it.
    std::int32_t depthLevel;
    std::int32_t objectStatus;
    std::u16string threatName;
    std::int32_t scanStatusFlags;
    // Tells what kind of container the object was taken from, so it is set on the member's record.
    // The container file's own record has 0 here.
    std::int32_t archiveFlags;
};

// One row of the table: a file to write, the verdict for the whole file, and the full list of
// records the scan must report, in the order they must arrive.
struct DetectionCase {
    const char* name;
    // A function rather than a string, so the sample is built only when the test body calls it and
    // not while the list of parameters is put together.
    std::function<std::string()> content;
    std::int32_t status;
    std::u16string threatName;
    // Compared by position and by count: a member's record comes before that of the file holding
    // it, and an extra record fails the case as surely as a missing one.
    std::vector<Expected> records;
};

// Cases print as their names, in test output and test names alike.
void PrintTo(const DetectionCase& sample, std::ostream* out) { *out << sample.name; }

// Puts the path in for each "$", which lets the table name a path known only once the file is
// written. With the path /t/outer.zip, "$=>inner.zip" becomes "/t/outer.zip=>inner.zip". Only the
// pattern is searched, so a "$" within the path itself is copied as it is and not expanded again.
std::u16string Expand(const std::u16string& pattern, const std::u16string& path) {
    std::u16string text;
    for (char16_t c : pattern) text += c == u'$' ? path : std::u16string(1, c);
    return text;
}

class ScanEngineDetectionTest : public ScanEngineTest, public ::testing::WithParamInterface<DetectionCase> {};

// Runs once for each row: writes the sample, scans it by path, then checks the call's own answer
// before the records that the recorder gathered during the call. A new row needs no code here
// unless it has to set an option first.
TEST_P(ScanEngineDetectionTest, ReportsEveryObjectAndTheVerdict) {
    const DetectionCase& sample = GetParam();
    // The case's name is also the file's name, so it has to be usable as one.
    const boost::filesystem::path path = Write(sample.name, sample.content());
    const std::u16string text = Text(path);

    const ScanResult scan = Scan(path);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(sample.status, scan.status);
    EXPECT_EQ(sample.threatName, scan.threatName);
    // This must end the test on a mismatch, because the loop below indexes the recorded list by
    // the expected list's size and would run past its end if too few records came.
    ASSERT_EQ(sample.records.size(), recorder_.records.size()) << ::testing::PrintToString(recorder_.records);
    for (std::size_t i = 0; i < sample.records.size(); ++i) {
        const Expected& expected = sample.records[i];
        const Record& record = recorder_.records[i];
        SCOPED_TRACE(::testing::PrintToString(record));
        EXPECT_EQ(expected.objectType, record.objectType);
        EXPECT_EQ(text, record.objectPath);
        EXPECT_EQ(Expand(expected.parentContainers, text), record.parentContainers);
        EXPECT_EQ(expected.innerObject, record.innerObject);
        EXPECT_EQ(expected.depthLevel, record.depthLevel);
        EXPECT_EQ(expected.objectStatus, record.objectStatus);
        EXPECT_EQ(expected.threatName, record.threatName);
        EXPECT_EQ(expected.scanStatusFlags, record.scanStatusFlags);
        EXPECT_EQ(expected.archiveFlags, record.archiveFlags);
        // Members carry the process number of the scan as well, not just the file's own record.
        EXPECT_EQ(4242, record.pid);
        // Checked in both directions: an object at depth 0 must not have the inner-object flag,
        // and one at depth 1 or more must have it.
        EXPECT_EQ(record.depthLevel > 0, (record.objectFlags & THREAT_SCANNER_OBJECT_FLAG_INNER_OBJECT) != 0);
    }
}

constexpr std::int32_t File = THREAT_SCANNER_OBJECT_FILE;
constexpr std::int32_t Mail = THREAT_SCANNER_OBJECT_MIME_MESSAGE;
constexpr std::int32_t Clean = THREAT_SCANNER_STATUS_CLEAN;
constexpr std::int32_t Infected = THREAT_SCANNER_STATUS_INFECTED;
// Marks a container whose threat lies in a member. The infected member has 0 in its own record,
// which is how the rows below tell the place of the threat from the file that merely holds it.
constexpr std::int32_t InnerThreat = THREAT_SCANNER_SCAN_FLAG_INNER_THREAT;
constexpr std::int32_t Archive = THREAT_SCANNER_ARCHIVE_FLAG_ARCHIVE;
constexpr std::int32_t Email = THREAT_SCANNER_ARCHIVE_FLAG_EMAIL;

// Each row gives the name, content, verdict and threat name, then the records. Those in the inner
// braces follow the field order of Expected, so reordering its fields would silently change what
// the 32-bit numbers mean.
INSTANTIATE_TEST_SUITE_P(
    Samples, ScanEngineDetectionTest,
    ::testing::Values(
        DetectionCase{"eicar.com", Eicar, Infected, EicarThreat, {{File, u"", u"", 0, Infected, EicarThreat, 0, 0}}},
        DetectionCase{"readme.txt",
                      [] { return std::string("nothing to see here\n"); },
                      Clean,
                      u"",
                      {{File, u"", u"", 0, Clean, u"", 0, 0}}},
        DetectionCase{"pattern.txt",
                      FirstFolderMarker,
                      Infected,
                      FirstFolderThreat,
                      {{File, u"", u"", 0, Infected, FirstFolderThreat, 0, 0}}},
        DetectionCase{"one.zip",
                      [] {
                          // The clean notes.txt gets no record, as this test does not ask for
                          // clean members. Two records remain: eicar.com at depth 1, then the
                          // archive at depth 0 with the same threat name.
                          return ZipArchive({{"notes.txt", "clean notes\n"}, {"eicar.com", Eicar()}});
                      },
                      Infected,
                      EicarThreat,
                      {{File, u"$", u"eicar.com", 1, Infected, EicarThreat, 0, Archive},
                       {File, u"", u"", 0, Infected, EicarThreat, InnerThreat, 0}}},
        DetectionCase{
            "outer.zip",
            [] {
                // Two levels deep. The inner archive has no record of its own and shows up only in
                // the parent containers of eicar.com, which is at depth 2, while the outer file
                // still takes over the verdict and the threat name.
                return ZipArchive({{"readme.txt", "read me\n"}, {"inner.zip", ZipArchive({{"eicar.com", Eicar()}})}});
            },
            Infected,
            EicarThreat,
            {{File, u"$=>inner.zip", u"eicar.com", 2, Infected, EicarThreat, 0, Archive},
             {File, u"", u"", 0, Infected, EicarThreat, InnerThreat, 0}}},
        DetectionCase{"message.eml",
                      [] { return MailWithAttachment("invoice.com", Eicar()); },
                      Infected,
                      EicarThreat,
                      {{Mail, u"$", u"invoice.com", 1, Infected, EicarThreat, 0, Email},
                       {File, u"", u"", 0, Infected, EicarThreat, InnerThreat, 0}}},
        DetectionCase{"clean.zip",
                      [] {
                          // Members are looked into but stay unreported when clean, so the
                          // archive's own record is the only one.
                          return ZipArchive({{"a.txt", "first\n"}, {"b.txt", "second\n"}});
                      },
                      Clean,
                      u"",
                      {{File, u"", u"", 0, Clean, u"", 0, 0}}}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) {
        // Test names may not hold a dot, so "eicar.com" becomes "eicar_com". Two cases that differ
        // only in such characters would end up with the same name, which GoogleTest does not
        // accept.
        std::string name = info.param.name;
        // The cast below is needed because isalnum is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

using ScanEngineEntryPointTest = ScanEngineTest;

// Content between the in-memory limit (8 MiB) and the size limit is read by libclamav itself, through a descriptor
// of its own: the caller's offset stays where it was there too, and the content is matched to its end.
TEST_F(ScanEngineTest, AHandleLibclamavReadsItselfKeepsTheCallersOffset) {
    // 9 MiB is 9437184 bytes, above the 8 MiB limit, so this content takes the path where
    // libclamav does the reading.
    std::string content(9u << 20, 'z');
    // Replaces as many bytes as it puts in, so the size stays 9 MiB. The marker starts at 9433088,
    // and a scan that gave up after the first 8 MiB would not find it.
    content.replace(content.size() - 4096, FirstFolderMarker().size(), FirstFolderMarker());
    const boost::filesystem::path path = Write("large.txt", content);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // An offset that is neither the start nor the end shows both kinds of disturbance: a rewind to
    // 0 and a position left behind by reading.
    ASSERT_EQ(5, ::lseek(descriptor, 5, SEEK_SET));
    const char16_t* threatName = nullptr;
    std::int32_t status = -1;
    std::int32_t threatType = -1;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS,
              Engine().ScanObjectByHandle(instance_, descriptor, nullptr, 0, &status, &threatType, &threatName, 7));
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, status);
    EXPECT_EQ(std::u16string(FirstFolderThreat), threatName);
    // Seeking by 0 from the current position only reports the offset and does not move it.
    EXPECT_EQ(5, ::lseek(descriptor, 0, SEEK_CUR)) << "the caller's offset stays where it was";
    ::close(descriptor);
}

// The same verdict whichever way the content reaches the engine.
TEST_F(ScanEngineEntryPointTest, FindsTheSameThreatThroughHandleBufferAndMappedMemory) {
    // The same bytes serve all three ways in, so a difference in verdict can come only from the
    // way they were handed over.
    const std::string archive = ZipArchive({{"eicar.com", Eicar()}});
    const boost::filesystem::path path = Write("sample.zip", archive);
    const char16_t* threatName = nullptr;
    std::int32_t status = -1;
    std::int32_t threatType = -1;

    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(5, ::lseek(descriptor, 5, SEEK_SET));
    ASSERT_EQ(THREAT_SCANNER_SUCCESS,
              Engine().ScanObjectByHandle(instance_, descriptor, nullptr, 0, &status, &threatType, &threatName, 7));
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, status);
    EXPECT_EQ(std::u16string(EicarThreat), threatName);
    EXPECT_EQ(5, ::lseek(descriptor, 0, SEEK_CUR)) << "the caller's offset stays where it was";
    ::close(descriptor);
    // The member's record comes first and the archive's second. The handle was given without a
    // path, so the archive's record has an empty one.
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(u"", recorder_.records[1].objectPath);
    EXPECT_EQ(u"eicar.com", recorder_.records[0].innerObject);
    // Each part below counts its own records from zero.
    recorder_.records.clear();

    const ScanResult buffer = ScanBytes(archive);
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, buffer.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, buffer.status);
    EXPECT_EQ(EicarThreat, buffer.threatName);
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(THREAT_SCANNER_OBJECT_STREAM, recorder_.records[1].objectType);
    EXPECT_EQ(u"", recorder_.records[0].parentContainers) << "a buffer without a path has no name to start from";
    EXPECT_EQ(1, recorder_.records[0].depthLevel);
    recorder_.records.clear();

    const int memory = ::memfd_create("mapped", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    // Writing leaves the descriptor's offset at the end of the content, so a scan that simply read
    // on from there would see nothing.
    ASSERT_EQ(static_cast<ssize_t>(archive.size()), ::write(memory, archive.data(), archive.size()));
    // The handle scan above left the infected status and a name in these variables. Without the
    // reset, the checks below would pass even if this call wrote neither.
    status = -1;
    threatName = nullptr;
    // The size given is 4096 bytes more than the object holds, and the archive must still be
    // recognised. The path only names the object in the records, as the content comes from the
    // descriptor.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().ScanMappedMemory(instance_, THREAT_SCANNER_OBJECT_FILE,
                                                                Text(path).c_str(), static_cast<std::uint64_t>(memory),
                                                                static_cast<std::int64_t>(archive.size()) + 4096,
                                                                &status, &threatType, &threatName));
    ::close(memory);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, status);
    EXPECT_EQ(std::u16string(EicarThreat), threatName);
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(Text(path), recorder_.records[1].objectPath);
}

// The caller gets a pointer and no copy, so what counts is how long the text behind it lives. The
// test keeps the pointer across a scan by a second instance and reads it afterwards.
TEST_F(ScanEngineEntryPointTest, ThreatNameStaysReadableUntilTheNextScan) {
    const boost::filesystem::path infected = Write("eicar.com", Eicar());
    const char16_t* threatName = nullptr;
    std::int32_t status = -1;
    std::int32_t threatType = -1;
    const std::u16string text = Text(infected);
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().ScanObject(instance_, THREAT_SCANNER_OBJECT_FILE, text.c_str(), 0,
                                                          &status, &threatType, &threatName, 0, nullptr));
    const ScanResult other = ScanBytes("clean bytes", NewInstance(recorder_));
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, other.result);
    EXPECT_EQ(std::u16string(EicarThreat), threatName) << "another instance's scan leaves it alone";
    EXPECT_EQ(THREAT_SCANNER_THREAT_VIRUS, threatType);
}

// The infected member sits between two clean ones: the record for third.txt shows that the scan
// goes on through the archive after a threat is found.
TEST_F(ScanEngineEntryPointTest, CleanMembersAreReportedWhenAsked) {
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path path = Write(
        "mixed.zip",
        ZipArchive({{"first.txt", "the first member\n"}, {"eicar.com", Eicar()}, {"third.txt", "the third member\n"}}));

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(path).result);

    std::vector<std::pair<std::u16string, std::int32_t>> seen;
    for (const Record& record : recorder_.records) seen.emplace_back(record.innerObject, record.objectStatus);
    // Order and count both matter here: members in archive order, then the archive itself with an
    // empty inner name and the verdict taken from its worst member.
    EXPECT_THAT(seen, ::testing::ElementsAre(std::make_pair(u"first.txt", THREAT_SCANNER_STATUS_CLEAN),
                                             std::make_pair(u"eicar.com", THREAT_SCANNER_STATUS_INFECTED),
                                             std::make_pair(u"third.txt", THREAT_SCANNER_STATUS_CLEAN),
                                             std::make_pair(u"", THREAT_SCANNER_STATUS_INFECTED)));
    EXPECT_NE(0, recorder_.records.back().objectFlags & THREAT_SCANNER_OBJECT_FLAG_CONTAINER);
}

// Small files are read into memory in steps before the scan, large ones are read by libclamav as it goes: a
// pattern is found wherever it lies, across a step's end too, by path and by handle alike.
TEST_F(ScanEngineEntryPointTest, FindsAPatternAnywhereInLargeFiles) {
    constexpr std::size_t MiB = 1u << 20;
    const std::string marker = FirstFolderMarker();
    // The first case puts half of the marker on each side of the 1 MiB boundary: a marker of 40
    // bytes would start at 1048556. The second has a size that is no multiple of a MiB, so its
    // last step is a short one of 17 bytes if steps are 1 MiB. The third is above the 8 MiB limit.
    const struct {
        const char* name;
        std::size_t size;
        std::size_t markerAt;
    } cases[] = {
        {"across the end of the first MiB", 3 * MiB, MiB - marker.size() / 2},
        {"at the end of a file read in several steps", 3 * MiB + 17, 3 * MiB + 17 - marker.size()},
        {"at the end of a file larger than what is read in whole", 9 * MiB, 9 * MiB - marker.size()},
    };
    for (const auto& sample : cases) {
        // Zero bytes as filler keep the marker the only content that can match.
        std::string content(sample.size, '\0');
        content.replace(sample.markerAt, marker.size(), marker);
        const boost::filesystem::path path = Write("large.bin", content);

        const ScanResult byPath = Scan(path);
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, byPath.result) << sample.name;
        EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, byPath.status) << sample.name;
        EXPECT_EQ(FirstFolderThreat, byPath.threatName) << sample.name;

        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        const char16_t* threatName = nullptr;
        std::int32_t status = -1;
        std::int32_t threatType = -1;
        const std::u16string text = Text(path);
        // A failure here does not end the test, so the descriptor is still closed below.
        EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().ScanObjectByHandle(instance_, descriptor, text.c_str(), 0, &status,
                                                                      &threatType, &threatName, 7))
            << sample.name;
        ::close(descriptor);
        EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, status) << sample.name;
        // A null name is read as empty text, because building a string from a null pointer is
        // undefined. A missing name then fails the comparison instead of crashing.
        EXPECT_EQ(std::u16string(FirstFolderThreat), threatName ? threatName : u"") << sample.name;
    }
}

// File names are bytes: one that is not valid UTF-8 travels as U+DC80-U+DCFF and still names the file.
TEST_F(ScanEngineEntryPointTest, FindsFilesWhoseNamesAreNotValidUtf8) {
    // The first name has a byte that is never valid in UTF-8: 0xFF travels as U+DCFF. The other
    // two are valid and convert normally, one to a surrogate pair and one to the single unit
    // U+00E9, so the escape must not touch them.
    for (const std::string& name : {std::string("bad-\xff-byte.com"), std::string("smile-\xf0\x9f\x98\x80.com"),
                                    std::string("caf\xc3\xa9.com")}) {
        recorder_.records.clear();
        const boost::filesystem::path path = Write(name, Eicar());
        const ScanResult scan = Scan(path);
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result) << name;
        EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status) << name;
        ASSERT_EQ(1u, recorder_.records.size());
        // Scanning the right file is not enough: the name must also come back in the record unit
        // for unit as it was sent, or the receiver could not find the file by it.
        EXPECT_EQ(Text(path), recorder_.records[0].objectPath);
    }
}

}  // namespace
}  // namespace ScanEngineTests
