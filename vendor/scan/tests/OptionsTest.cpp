// The instance options: what they read back, what they change in a scan, and the stop request.

#include "ScanEngineTestSupport.h"

namespace ScanEngineTests {
namespace {

using ScanEngineOptionsTest = ScanEngineTest;

// The value starts at -12345, which no test here sets or expects, so a read that reports success
// without writing the output shows up as a mismatch at the caller. The check is an EXPECT, so a
// failed read still returns a value and the test goes on, with the option's id in the failure
// message.
std::int32_t Read(CThreatScannerStruct* instance, std::int32_t option) {
    std::int32_t value = -12345;
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetOption(instance, option, &value)) << option;
    return value;
}

// Each option goes through the same round: its default, five written values read back one by one,
// then the same option on a second instance.
TEST_F(ScanEngineOptionsTest, IntegerOptionsReadBackWhatWasSet) {
    struct Option {
        std::int32_t id;
        std::int32_t defaultValue;
    };
    const Option options[] = {
        {THREAT_SCANNER_OPTION_SCAN_PACKED, 1},
        {THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 1},
        {THREAT_SCANNER_OPTION_SCAN_EMAIL, 1},
        {THREAT_SCANNER_OPTION_DEEP_SCAN, 0},
        {THREAT_SCANNER_OPTION_FOLLOW_LINKS, 0},
        {THREAT_SCANNER_OPTION_SCAN_SYS, 0},
        {THREAT_SCANNER_OPTION_SCAN_PROC, 0},
        {THREAT_SCANNER_OPTION_SCAN_COOKIES, 0},
        {THREAT_SCANNER_OPTION_SCAN_REG, 0},
        {THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL, 0},
        {THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE, 0},
        {THREAT_SCANNER_OPTION_SMART_SCAN, 0},
        {THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 0},
        {THREAT_SCANNER_OPTION_CBK_FILE_ONLY_STATUS, 0},
        {THREAT_SCANNER_OPTION_REPORT_FLAG_REGISTRY, 0},
        {THREAT_SCANNER_OPTION_ALLOW_REBOOT, 0},
        {THREAT_SCANNER_OPTION_QUARANTINE_REMOVE_READ_ONLY, 0},
        {THREAT_SCANNER_OPTION_ALLOW_NEW_FILE_CREATION, 0},
        {THREAT_SCANNER_OPTION_SYSTEM_FILE_CACHE, 0},
        {THREAT_SCANNER_OPTION_CLEAN_MALWARE_TRACES, 0},
        {THREAT_SCANNER_OPTION_PROTECT_SCAN_BUFFER, 0},
        {THREAT_SCANNER_OPTION_ENABLE_CORE_IF, 0},
        {THREAT_SCANNER_OPTION_SILENT_SUBMIT_DUMP, 0},
        {THREAT_SCANNER_OPTION_SILENT_SUBMIT_DEFAULT_ACTION, 0},
        {THREAT_SCANNER_OPTION_ACTIVATE_AV_SUPPORT, 0},
    };
    // Made before anything is set and not changed afterwards, so its values can only move if a
    // write to the first instance leaks into it.
    CThreatScannerStruct* other = NewInstance(recorder_);
    for (const Option& option : options) {
        EXPECT_EQ(option.defaultValue, Read(instance_, option.id)) << option.id;
        // On/off switches take the same values as the limits: -1, 2 and 1000000 must come back
        // exactly as given, not reduced to 0 or 1 or cut to a range. The order matters too:
        // 1000000 is written last, so it is what the first instance holds when the other one is
        // compared with its default of 0 or 1.
        for (const std::int32_t value : {1, 0, -1, 2, 1000000}) {
            ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetIntOption(instance_, option.id, value)) << option.id;
            EXPECT_EQ(value, Read(instance_, option.id)) << option.id;
        }
        EXPECT_EQ(option.defaultValue, Read(other, option.id)) << "instances do not share options: " << option.id;
    }
    // Kept out of the table because this option can be read but not set; with no scan made it
    // reads 0.
    EXPECT_EQ(0, Read(instance_, THREAT_SCANNER_OPTION_SMART_SCAN_SKIPPED_FILES));
}

TEST_F(ScanEngineOptionsTest, UnknownAndMismatchedOptionsAreRefused) {
    // Any value other than a plausible result will do: it must still be 77 after the refused read,
    // which shows that a refusal leaves the caller's variable untouched.
    std::int32_t value = 77;
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED, Engine().SetIntOption(instance_, 12345, 1));
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED, Engine().GetOption(instance_, 12345, &value));
    EXPECT_EQ(77, value);
    // The id is known here, but the setter is of the wrong type: a text option through the integer
    // setter, then an integer option through the text setter. Both get the same answer as an
    // unknown id.
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED, Engine().SetIntOption(instance_, THREAT_SCANNER_OPTION_EXCLUDE_NAMES, 1));
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED, Engine().SetStringOption(instance_, THREAT_SCANNER_OPTION_DEEP_SCAN, u"x"));
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED,
              Engine().SetIntOption(instance_, THREAT_SCANNER_OPTION_SMART_SCAN_SKIPPED_FILES, 3));
    // A known option with no place to put the value is a bad argument, told apart from an option
    // that is not supported.
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().GetOption(instance_, THREAT_SCANNER_OPTION_DEEP_SCAN, nullptr));

    // Text options have no read-back here, so only acceptance is checked, for a list as well as
    // for null after a text was set.
    for (const std::int32_t text :
         {THREAT_SCANNER_OPTION_EXTENSIONS, THREAT_SCANNER_OPTION_EXCLUDE_EXTENSIONS,
          THREAT_SCANNER_OPTION_EXCLUDE_NAMES, THREAT_SCANNER_OPTION_CLEANING_MESSAGE,
          THREAT_SCANNER_OPTION_DELETING_MESSAGE, THREAT_SCANNER_OPTION_CLEANING_FINISHED_MESSAGE,
          THREAT_SCANNER_OPTION_CLEANING_FAILED_MESSAGE, THREAT_SCANNER_OPTION_CLEANER_NAME}) {
        EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetStringOption(instance_, text, u"a;b;c;")) << text;
        EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetStringOption(instance_, text, nullptr)) << text;
    }
}

// One content scanned twice, first with the default options and then with a single option changed.
// The content is a function, so the sample is built when its test runs and not when the cases are
// registered.
struct OptionEffect {
    const char* name;
    std::int32_t option;
    std::int32_t value;
    std::function<std::string()> content;
    std::int32_t statusWithDefaults;
    std::int32_t statusWithOption;
    std::int32_t flagsWithOption;  // scan status flags of the scanned object's record
};

// Cases print as their names, in test output and test names alike.
void PrintTo(const OptionEffect& sample, std::ostream* out) { *out << sample.name; }

class ScanEngineOptionEffectTest : public ScanEngineTest, public ::testing::WithParamInterface<OptionEffect> {};

// The first scan proves that the threat is found with the defaults; without it, a sample that was
// never detectable would pass the cases that expect a clean result.
TEST_P(ScanEngineOptionEffectTest, ChangesWhatTheScanLooksInto) {
    const OptionEffect& effect = GetParam();
    const boost::filesystem::path path = Write("sample", effect.content());
    EXPECT_EQ(effect.statusWithDefaults, Scan(path).status);
    // Drops the first scan's records, so that the last record checked below can only come from the
    // scan with the option set.
    recorder_.records.clear();

    SetOption(effect.option, effect.value);
    const ScanResult scan = Scan(path);

    EXPECT_EQ(effect.statusWithOption, scan.status);
    ASSERT_FALSE(recorder_.records.empty());
    // The flags are compared whole, so an unexpected extra flag fails the case as well as a
    // missing one. The scanned object's own record comes after those of its members, hence the
    // last one.
    EXPECT_EQ(effect.flagsWithOption, recorder_.records.back().scanStatusFlags);
}

// The threat lies inside three archives: the written file, level1.zip and level2.zip. A depth
// limit of 3 therefore still reaches it, while a limit of 2 stops short.
std::string NestedEicar() {
    return ZipArchive({{"level1.zip", ZipArchive({{"level2.zip", ZipArchive({{"eicar.com", Eicar()}})}})}});
}

// Content left closed by choice ends as clean, with a flag for an archive and none for a message.
// Content cut off by a limit ends as scan failed with two flags, the general one and the one
// naming the limit, so a threat beyond a limit does not pass as clean.
INSTANTIATE_TEST_SUITE_P(
    Options, ScanEngineOptionEffectTest,
    ::testing::Values(OptionEffect{"ScanArchivesOff", THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 0,
                                   [] {
                                       return ZipArchive({{"eicar.com", Eicar()}});
                                   },
                                   THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_CLEAN,
                                   THREAT_SCANNER_SCAN_FLAG_ARCHIVE_NOT_OPENED},
                      OptionEffect{"ScanEmailOff", THREAT_SCANNER_OPTION_SCAN_EMAIL, 0,
                                   [] { return MailWithAttachment("eicar.com", Eicar()); },
                                   THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_CLEAN, 0},
                      OptionEffect{"DepthLimitAboveTheThreat", THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL, 3,
                                   NestedEicar, THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_INFECTED,
                                   THREAT_SCANNER_SCAN_FLAG_INNER_THREAT},
                      OptionEffect{"DepthLimitBelowTheThreat", THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL, 2,
                                   NestedEicar, THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_SCAN_FAILED,
                                   THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED | THREAT_SCANNER_SCAN_FLAG_DEPTH_LIMIT},
                      OptionEffect{"MemberSizeLimit", THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE, 60,
                                   [] {
                                       // The standard EICAR string has 68 characters, so the limit
                                       // of 60 shuts this member out.
                                       return ZipArchive({{"eicar.com", Eicar()}});
                                   },
                                   THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_SCAN_FAILED,
                                   THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED | THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT}),
    [](const ::testing::TestParamInfo<OptionEffect>& info) { return std::string(info.param.name); });

// Only an archive the options leave closed is told as such, whether it is the scanned object or lies inside a message
// that is opened: a file of another kind, or an archive looked into, carries no such flag.
TEST_F(ScanEngineOptionsTest, AnArchiveLeftClosedIsToldOnTheScannedObjectsRecord) {
    struct Case {
        const char* name;
        std::string content;
        std::int32_t archives;
        bool told;
    };
    // No sample holds a threat, so the status is clean throughout and the flag alone tells the
    // cases apart.
    const Case cases[] = {
        {"a zip, archives off", ZipArchive({{"readme.txt", "hello"}}), 0, true},
        {"a zip in a zip, archives off", ZipArchive({{"inner.zip", ZipArchive({{"a.txt", "a"}})}}), 0, true},
        {"a zip attached to a message, archives off", MailWithAttachment("notes.zip", ZipArchive({{"a.txt", "a"}})), 0,
         true},
        {"plain text, archives off", "nothing but text\n", 0, false},
        {"a message without archives, archives off", MailWithAttachment("note.txt", "just a note\n"), 0, false},
        {"a zip, archives on", ZipArchive({{"readme.txt", "hello"}}), 1, false},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        // The cases share one instance, so the option is set every time; otherwise the last case
        // would inherit archives off.
        SetOption(THREAT_SCANNER_OPTION_SCAN_ARCHIVES, sample.archives);
        recorder_.records.clear();
        const ScanResult scan = Scan(Write("sample", sample.content));
        EXPECT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
        EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, scan.status);
        ASSERT_FALSE(recorder_.records.empty());
        // Only this one bit is tested; other flags on the record do not matter here.
        EXPECT_EQ(sample.told,
                  (recorder_.records.back().scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_ARCHIVE_NOT_OPENED) != 0);
    }
}

using ScanEngineStopTest = ScanEngineTest;

// Gives five members, four harmless texts and the threat either before or after them, which
// decides whether a stop at the first record comes before or after the detection.
std::string ArchiveOfMembers(bool eicarFirst) {
    std::vector<std::pair<std::string, std::string>> members;
    for (int i = 1; i <= 4; ++i)
        members.emplace_back("member" + std::to_string(i) + ".txt", "the text of member " + std::to_string(i) + "\n");
    members.insert(eicarFirst ? members.begin() : members.end(), {"eicar.com", Eicar()});
    return ZipArchive(members);
}

TEST_F(ScanEngineStopTest, StopEndsTheRunningScanAndIsClearedWhenItReturns) {
    // Clean members must be reported, or there would be no callback at member1.txt from which to
    // stop the scan before the threat is reached.
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path archive = Write("members.zip", ArchiveOfMembers(false));
    std::int32_t stopWhileRunning = -1;
    recorder_.answer = [&](const Record&) {
        // The record is already in the list when the answer is asked for, so a size of 1 means the
        // first callback.
        if (recorder_.records.size() == 1) {
            EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetIntOption(instance_, THREAT_SCANNER_OPTION_STOP_SCAN, 1));
            stopWhileRunning = Read(instance_, THREAT_SCANNER_OPTION_STOP_SCAN);
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult stopped = Scan(archive);

    EXPECT_EQ(THREAT_SCANNER_STOPPED, stopped.result);
    EXPECT_EQ(1, stopWhileRunning);
    EXPECT_EQ(1u, recorder_.records.size()) << "nothing after the stop was scanned or reported";
    EXPECT_EQ(0, Read(instance_, THREAT_SCANNER_OPTION_STOP_SCAN));

    // A pooled instance must not stay stopped: the next call scans everything.
    recorder_.answer = nullptr;
    // The answer is dropped as well as the records: with an empty list the size would reach 1
    // again and stop this scan too.
    recorder_.records.clear();
    const ScanResult next = Scan(archive);
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, next.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, next.status);
    // Four texts, eicar.com and the archive itself.
    EXPECT_EQ(6u, recorder_.records.size());
}

TEST_F(ScanEngineStopTest, StopAfterADetectionKeepsTheVerdict) {
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path archive = Write("members.zip", ArchiveOfMembers(true));
    recorder_.answer = [&](const Record& record) {
        // The archive's own record is infected too but has an empty inner name; the second
        // condition limits the stop to the member's record.
        if (record.objectStatus == THREAT_SCANNER_STATUS_INFECTED && !record.innerObject.empty())
            Engine().SetIntOption(instance_, THREAT_SCANNER_OPTION_STOP_SCAN, 1);
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult scan = Scan(archive);

    // The same stop request gives success here instead of stopped, because a threat was already
    // found. The four texts after it are still skipped, which leaves two records instead of six.
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status);
    EXPECT_EQ(EicarThreat, scan.threatName);
    ASSERT_EQ(2u, recorder_.records.size()) << "the member, then the archive with the verdict";
    EXPECT_EQ(u"eicar.com", recorder_.records[0].innerObject);
    EXPECT_EQ(u"", recorder_.records[1].innerObject);
}

// The threat is last, so the abort at the first clean member comes before any detection and the
// call ends as stopped, with no further member reported.
TEST_F(ScanEngineStopTest, AbortAnswerStopsLikeTheStopOption) {
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path archive = Write("members.zip", ArchiveOfMembers(false));
    recorder_.answer = [](const Record&) { return THREAT_SCANNER_ACTION_ABORT; };

    EXPECT_EQ(THREAT_SCANNER_STOPPED, Scan(archive).result);
    EXPECT_EQ(1u, recorder_.records.size());
}

// The request is accepted but not kept: it reads back as 0 at once, and the scan that follows runs
// to its verdict.
TEST_F(ScanEngineStopTest, StopOutsideACallHasNoEffect) {
    SetOption(THREAT_SCANNER_OPTION_STOP_SCAN, 1);
    EXPECT_EQ(0, Read(instance_, THREAT_SCANNER_OPTION_STOP_SCAN));
    const ScanResult scan = Scan(Write("eicar.com", Eicar()));
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status);
}

}  // namespace
}  // namespace ScanEngineTests
