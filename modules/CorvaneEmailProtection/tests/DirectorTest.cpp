// The module's frame, POP3 interception and message scanning, over a fake proxy library that keeps the callback,
// a fake engine that reports marked objects and a fake anti-spam engine that judges a mark as spam.

#include "CorvaneEmailProtection/IWhiteList.h"
#include "CorvaneEmailProtection/Settings.h"
#include "CorvaneTestSupport/Thrown.h"
#include "Error.h"
#include "MailTestSupport.h"
#include "MessageFactory.h"
#include "ModuleTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace EmailProtectionTests {
namespace {

namespace fs = boost::filesystem;

// Looked for in the body of a message that replaces malware, through DecodedBody, as that body may
// be base64.
const char BlockingText[] = "This email was blocked by Corvane";

// The message's content decoded from base64, followed by the message as it is.
std::string DecodedBody(const std::string& message);

// With an empty sender, no From field at all.
std::string Letter(const std::string& from, const std::string& subject, const std::string& content) {
    // Builds a complete single-part message with CRLF line ends; the blank line after Content-Type
    // separates the fields from the content.
    std::string text;
    if (!from.empty()) text += "From: Sender <" + from + ">\r\n";
    // MIME-Version and Content-Type matter here: a message without them is among those the tests
    // further down treat as not modelled.
    text += "To: reader@example.test\r\nSubject: " + subject +
            "\r\nMessage-ID: <m1@example.test>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; "
            "charset=us-ascii\r\n\r\n" +
            content + "\r\n";
    return text;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    // With the error code a missing folder gives an empty list instead of an exception. Folders
    // inside are listed but not entered.
    boost::system::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; ++it) files.push_back(it->path());
    return files;
}

// Tests of creating the module, its settings and its scanners' set-up; each one calls Create
// itself, so it can prepare the database or the fakes beforehand.
class FrameTest : public ModuleTest {};

TEST_F(FrameTest, AFreshDatabaseReadsOnAndEachChangeIsStoredThenAnnounced) {
    ASSERT_TRUE(Create());
    const auto options = director_->Options();
    std::vector<bool> announced;
    // Declared after the vector it fills, so the connection is cut before the vector is destroyed.
    const boost::signals2::scoped_connection connection =
        director_->Signals()->Enabled([&](bool value) { announced.push_back(value); });
    EXPECT_TRUE(options->EmailProtectionEnabled());

    options->EmailProtectionEnable(false);
    EXPECT_FALSE(options->EmailProtectionEnabled());
    {
        // A second session reads the file itself, so the check sees what was stored and not what
        // the options remember. The block closes it before the next change is written.
        sqlitepp::session look(DatabasePath().string());
        // Starts at a value the switch does not store, so a 0 can only have come from the row.
        std::int32_t stored = -1;
        sqlitepp::statement st(look);
        st << "SELECT email_protection_enabled FROM pop3_interceptor WHERE id = 1", sqlitepp::into(stored);
        ASSERT_TRUE(st.exec());
        EXPECT_EQ(stored, 0);
    }

    // Reset while already on still writes and announces.
    options->EmailProtectionEnable(true);
    // The switch is on already, yet the reset announces true again, which gives the third entry
    // below, and logs its line a second time, which makes the count 2.
    options->Reset();
    EXPECT_EQ(announced, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Lines(Logger::LevelInfo, L"Email protection enabled, value: 1"), 2u);
    EXPECT_TRUE(options->EmailProtectionEnabled());

    // Zero is the answer before a locale has been set.
    EXPECT_EQ(options->CurrentLocale(), 0);
    options->CurrentLocale(1033);
    EXPECT_EQ(options->CurrentLocale(), 1033);
    EXPECT_EQ(director_->AntiSpam(), antiSpamDirector_);
}

// The switch's table as earlier versions wrote it: read back as stored, a change in the same column, a fresh table of
// the same layout, and a table of a version before the switch's column gains it and reads the switch's default.
TEST_F(FrameTest, TheSwitchsTableEarlierVersionsWroteReadsBackTheSameAndKeepsItsLayout) {
    // SQLite keeps the text of CREATE TABLE as it was written, so comparing it finds even a change
    // of spacing.
    const auto layout = [this] {
        sqlitepp::session look(DatabasePath().string());
        std::string text;
        sqlitepp::statement st(look);
        st << "SELECT sql FROM sqlite_master WHERE name = 'pop3_interceptor'", sqlitepp::into(text);
        st.exec();
        return text;
    };
    // Tells three cases apart: a number is the stored switch, an empty optional is NULL, and -1
    // means there is no row with id 1.
    const auto stored = [this] {
        sqlitepp::session look(DatabasePath().string());
        std::optional<std::int32_t> value;
        sqlitepp::statement st(look);
        st << "SELECT email_protection_enabled FROM pop3_interceptor WHERE id = 1", sqlitepp::into(value);
        return st.exec() ? value : std::optional<std::int32_t>(-1);
    };
    const auto write = [this](const char* statements) {
        // Runs before the module has made its folder, so the folder is created here.
        fs::create_directories(DatabasePath().parent_path());
        sqlitepp::session store(DatabasePath().string());
        store.exec(statements);
    };
    const char earlier[] =
        "CREATE TABLE pop3_interceptor(id INTEGER PRIMARY KEY, email_protection_enabled INTEGER NOT NULL)";

    ASSERT_TRUE(Create());
    // Destroying the director closes its database before the file is read and then removed.
    director_.reset();
    EXPECT_EQ(layout(), earlier) << "a fresh table is the one earlier versions made";
    fs::remove(DatabasePath());

    // The stored value is 0, the opposite of the default, so reading false proves that the row was
    // used.
    write((std::string(earlier) + "; INSERT INTO pop3_interceptor VALUES(1, 0)").c_str());
    ASSERT_TRUE(Create());
    EXPECT_FALSE(director_->Options()->EmailProtectionEnabled());
    director_->Options()->EmailProtectionEnable(true);
    director_.reset();
    EXPECT_EQ(stored(), 1);
    fs::remove(DatabasePath());

    // The row is there but the column is not, so the module has to add the column and answer with
    // the default for that row.
    write("CREATE TABLE pop3_interceptor(id INTEGER PRIMARY KEY); INSERT INTO pop3_interceptor VALUES(1)");
    ASSERT_TRUE(Create());
    EXPECT_TRUE(director_->Options()->EmailProtectionEnabled()) << "the column gained reads the default";
    // Writes the opposite of the default, to show that the column gained is also the one changes
    // go to.
    director_->Options()->EmailProtectionEnable(false);
    EXPECT_FALSE(director_->Options()->EmailProtectionEnabled());
    director_.reset();
    EXPECT_EQ(stored(), 0);
}

// The director's getters and setters of the settings table go to the object that keeps each, and the module's
// signals of them carry the new value: the switch the options store, the level the anti-spam engine it was made with
// (its own signal, passed through). A level the engine refuses reaches the caller and announces nothing.
TEST_F(FrameTest, TheTablesSettingsAreThoseTheirKeepersHoldAndTheirSignalsCarryTheNewValue) {
    using CorvaneAntiSpam::ProtectionLevel;
    // Both signals write into one vector, so the order between the switch and the level is checked
    // too.
    ASSERT_TRUE(Create());
    std::vector<std::string> announced;
    const boost::signals2::scoped_connection enabled =
        director_->Signals()->Enabled([&](bool value) { announced.push_back("Enabled " + std::to_string(value)); });
    const boost::signals2::scoped_connection level = director_->Signals()->AggresivityLevelChanged(
        [&](ProtectionLevel::Enum value) { announced.push_back("Level " + std::to_string(value)); });
    EXPECT_EQ(director_->Enabled(), CorvaneEmailProtection::Setting::Enabled::DefaultValue());
    EXPECT_EQ(director_->AggresivityLevel(), CorvaneEmailProtection::Setting::AggresivityLevel::DefaultValue());

    director_->Enable(false);
    EXPECT_FALSE(director_->Options()->EmailProtectionEnabled());
    EXPECT_FALSE(director_->Enabled());
    director_->AggresivityLevel(ProtectionLevel::High);
    // Read from the fake engine itself: the level must have arrived there and not just be
    // remembered by the director.
    EXPECT_EQ(antiSpam_->level.load(), ProtectionLevel::High);
    EXPECT_EQ(director_->AggresivityLevel(), ProtectionLevel::High);

    // From here the fake engine refuses a new level; the getter must go on answering High.
    antiSpam_->levelFails = true;
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director_->AggresivityLevel(ProtectionLevel::Low); }),
              "the anti-spam level could not be stored");
    EXPECT_EQ(director_->AggresivityLevel(), ProtectionLevel::High);

    // The options' reset is the switch's first value, announced as a change.
    director_->Options()->Reset();
    EXPECT_TRUE(director_->Enabled());
    // The refused level has left no entry between the two others. The 2 is the numeric value of
    // High.
    EXPECT_EQ(announced, (std::vector<std::string>{"Enabled 0", "Level 2", "Enabled 1"}));
}

// Goes through the combinations that lack at least one collaborator; with both missing the engine
// is the one named.
TEST_F(FrameTest, TheModuleRefusesWithoutItsCollaboratorsNamingTheEngineFirst) {
    struct Case {
        bool engine;
        bool antiSpam;
        const char* failure;
    };
    for (const Case& c : {Case{false, false, "Antimalware unavailable"}, Case{false, true, "Antimalware unavailable"},
                          Case{true, false, "Antispam unavailable"}}) {
        SCOPED_TRACE(c.failure);
        engineDirector_ = c.engine ? MakeFakeEngine(engine_) : nullptr;
        antiSpamDirector_ = c.antiSpam ? MakeFakeAntiSpam(antiSpam_) : nullptr;
        std::string failure;
        EXPECT_FALSE(Create(&failure));
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        // The refusal comes before the proxy is started, so there is nothing to stop.
        EXPECT_EQ(Proxy().initCalls, 0);
    }
}

TEST_F(FrameTest, InSafeModeNoDatabaseIsTouchedAndNoProxyLoaded) {
    ::setenv("CORVANE_SAFE_MODE", "1", 1);
    std::string failure;
    // Only the outcome is kept, and the variable is removed before the checks, so the setting does
    // not reach the tests that follow in the same process.
    const bool made = !!Create(&failure);
    ::unsetenv("CORVANE_SAFE_MODE");
    EXPECT_FALSE(made);
    EXPECT_NE(failure.find("CorvaneEmailProtection can't be loaded in safe mode."), std::string::npos);
    // The file must not even have been created.
    EXPECT_FALSE(fs::exists(DatabasePath()));
    EXPECT_EQ(Proxy().initCalls, 0);
    EXPECT_EQ(engine_->scannersMade, 0);
}

TEST_F(FrameTest, WithoutADatabaseAChangeIsNeitherAnnouncedNorActedOn) {
    // A folder at the database's path makes opening it fail, while the module itself can still be
    // created.
    fs::create_directories(DatabasePath());
    ASSERT_TRUE(Create());
    const auto options = director_->Options();
    int announced = 0;
    const boost::signals2::scoped_connection connection = director_->Signals()->Enabled([&](bool) { ++announced; });
    // The change has to throw the reason; the checks after it show that neither the signal nor the
    // getter follows a change that was not stored.
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { options->EmailProtectionEnable(false); }),
              "e-mail protection's switch could not be stored: e-mail protection's store is not open");
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(options->EmailProtectionEnabled());
    // The module goes on scanning, as the getter says.
    FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "hello", "text"));
    EXPECT_EQ(Deliver(message), 1u);
    EXPECT_EQ(message.getCalls, 1);
    // The safe list answers its default too when there is no store.
    EXPECT_EQ(director_->WhiteList()->TotalCount(), 0u);
    // The path is a folder here and has to go with remove_all.
    fs::remove_all(DatabasePath());
}

TEST_F(FrameTest, ScannersAreConfiguredOnceWithTheirOwnOptionLists) {
    ASSERT_TRUE(Create());
    // The vectors are compared in order, so the sequence in which the options are set is checked
    // as well as their values.
    const std::vector<std::pair<std::string, bool>> first = {
        {"ScanPacked", true},        {"ScanArchives", true},
        {"ScanEmail", true},         {"DeepScan", false},
        {"FollowLinks", false},      {"ScanProc", false},
        {"ScanCookies", false},      {"ScanReg", false},
        {"SmartScan", true},         {"ReportCleanArchiveMembers", false},
        {"CbkFileOnlyStatus", true}, {"ReportFlagRegistry", true}};
    EXPECT_EQ(engine_->OptionsSet(1), first);
    FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "hello", "text"));
    Deliver(message);
    // The second message takes the pooled scanner again: two scanners have been made in all, and
    // no option is set twice.
    Deliver(message);
    // Differs from the first list in two places: ScanPacked is not set, and clean archive members
    // are reported.
    const std::vector<std::pair<std::string, bool>> pooled = {
        {"ScanArchives", true},      {"ScanEmail", true},         {"DeepScan", false},
        {"FollowLinks", false},      {"ScanProc", false},         {"ScanCookies", false},
        {"ScanReg", false},          {"SmartScan", true},         {"ReportCleanArchiveMembers", true},
        {"CbkFileOnlyStatus", true}, {"ReportFlagRegistry", true}};
    EXPECT_EQ(engine_->OptionsSet(2), pooled);
    EXPECT_EQ(engine_->scannersMade, 2);
    // The first scanner was made with the module and is not part of the pool, so two made leave
    // one pooled.
    EXPECT_EQ(Impl().PooledScanners(), 1u);
}

class InterceptionTest : public ModuleTest {};

TEST_F(InterceptionTest, TheProxyStartsOnPort110WithItsOptionAndStopsWithTheModule) {
    // One above the required version: a difference is logged as a warning and does not stop the
    // module.
    Proxy().answeredVersion = 65539;
    ASSERT_TRUE(Create());
    EXPECT_EQ(Proxy().askedVersion, 65538u);
    EXPECT_EQ(Proxy().firstPort, 110);
    // Port 110, the standard one for POP3, is the only port passed.
    EXPECT_EQ(Proxy().portCount, 1u);
    EXPECT_EQ(
        Lines(Logger::LevelWarning, L"Different SDK interfaces. Pop3 proxy version is 65539 , and required is 65538"),
        1u);
    EXPECT_EQ(Proxy().optionName, "PARSE CRLF");
    EXPECT_EQ(Proxy().optionValue, 1u);
    director_.reset();
    // The proxy is stopped by destroying the director, with no separate call.
    EXPECT_EQ(Proxy().cleanupCalls, 1);
}

TEST_F(InterceptionTest, AProxyThatRefusesToStartFailsTheModule) {
    // Refused at the first step, so the option must not be set afterwards.
    Proxy().initStatus = BDP_ACCESS_DENIED;
    std::string failure;
    EXPECT_FALSE(Create(&failure));
    EXPECT_NE(failure.find("BDP_ACCESS_DENIED"), std::string::npos);
    EXPECT_EQ(Lines(Logger::LevelError, L"Couldn't initialize pop3 interceptor"), 1u);
    EXPECT_EQ(Proxy().optionCalls, 0);

    // Refused after a start: the proxy is stopped before its library goes.
    Proxy() = FakePop3ProxyState();
    Proxy().optionStatus = BDP_NOT_FOUND;
    EXPECT_FALSE(Create(&failure));
    EXPECT_NE(failure.find("BDP_NOT_FOUND"), std::string::npos);
    EXPECT_EQ(Proxy().cleanupCalls, 1);
}

TEST_F(InterceptionTest, StatusNamesAndUnknownStatuses) {
    EXPECT_EQ(CorvaneEmailProtection::Error::BdpStatusToString(BDP_NOT_SUPPORTED), "BDP_NOT_SUPPORTED");
    EXPECT_EQ(CorvaneEmailProtection::Error::BdpStatusToString(BDP_INVALID_PARAMETER), "BDP_INVALID_PARAMETER");
    // Success is the status that must not throw.
    EXPECT_NO_THROW(CorvaneEmailProtection::Error::CheckError(BDP_SUCCESS));
    ASSERT_TRUE(Create());
    FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "hello", "text"));
    // A value with no name of its own. The message still goes through, but it is neither scanned
    // nor replaced.
    message.getStatus = static_cast<_BdpStatus>(9);
    EXPECT_EQ(Deliver(message), 1u);
    EXPECT_EQ(Lines(Logger::LevelError, L"Unknown status. Status: 9"), 1u);
    EXPECT_EQ(message.setCalls, 0);
    EXPECT_EQ(engine_->scans, 0);
}

TEST_F(InterceptionTest, WhileOffAMessageIsNotEvenFetched) {
    ASSERT_TRUE(Create());
    director_->Options()->EmailProtectionEnable(false);
    // The content is infected on purpose: while the switch is off even that passes untouched.
    FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "hello", std::string(InfectedMark)));
    EXPECT_EQ(Deliver(message), 1u);
    EXPECT_EQ(message.getCalls, 0);
    EXPECT_EQ(engine_->scans, 0);
}

class ScanningTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(Create());
        const auto list = director_->WhiteList();
        const auto element = list->CreateElement();
        element->Email(L"friend@example.test");
        // Added through the real list, so the safe sender check in these tests runs against the
        // database.
        list->Add(element);
    }
};

// One row for each kind of verdict. handedBack says whether a new copy replaces the message, tag
// and text what that copy must contain, and antiSpamScans how often the spam engine is asked.
TEST_F(ScanningTest, VerdictsAreMarkedAndEveryCopyIsRemoved) {
    struct Case {
        const char* name;
        std::string from;
        std::string content;
        bool handedBack;
        const char* tag;
        const char* text;
        int antiSpamScans;
    };
    const Case cases[] = {
        {"clean", "a@example.test", "hello", true, nullptr, CleanNotice, 1},
        {"spam", "a@example.test", SpamMark, true, "Spam - Detected", nullptr, 1},
        {"infected", "a@example.test", InfectedMark, true, "Malware - Detected", BlockingText, 0},
        {"suspicious", "a@example.test", SuspiciousMark, true, "Malware - Detected", BlockingText, 0},
        {"safe sender's spam", "friend@example.test", SpamMark, false, nullptr, nullptr, 0},
        {"safe sender's malware", "friend@example.test", InfectedMark, true, "Malware - Detected", BlockingText, 0},
        {"safe address in another case", "Friend@example.test", SpamMark, true, "Spam - Detected", nullptr, 1},
        {"no sender", "", SpamMark, true, "Spam - Detected", nullptr, 1},
        {"failed object", "a@example.test", FailedMark, false, nullptr, nullptr, 0},
        {"password-protected object", "a@example.test", PasswordMark, false, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake is shared by the rows, so its counter starts again for each message.
        antiSpam_->scans = 0;
        FakeMessage message = FakeMessage::Buffer(Letter(c.from, "subject", c.content));
        // The return is the same for each row; what happened to the message shows in the calls on
        // it.
        EXPECT_EQ(Deliver(message), 1u);
        EXPECT_EQ(message.setCalls, c.handedBack ? 1 : 0);
        EXPECT_EQ(antiSpam_->scans, c.antiSpamScans);
        if (c.tag) {
            EXPECT_TRUE(HasTag(message.handedBack, c.tag)) << message.handedBack;
        }
        if (c.text) {
            EXPECT_NE(DecodedBody(message.handedBack).find(c.text), std::string::npos) << message.handedBack;
        }
        if (c.handedBack) {
            // The copy is made in the module's own folder, readable by its owner alone, and is
            // gone by the time the delivery returns.
            EXPECT_EQ(message.handedBackPath.parent_path(), Impl().TemporaryFolder());
            EXPECT_EQ(message.handedBackMode, 0600u);
            EXPECT_FALSE(fs::exists(message.handedBackPath));
        }
    }
    // One line each for the failed object and the password-protected one.
    EXPECT_EQ(Lines(Logger::LevelInfo, L"couldn't be scanned fully"), 2u);
}

TEST_F(ScanningTest, ADetectionAsksTheEngineToStopAtTheNextObject) {
    // Two more objects follow the detected one, and a stop is asked for at each, which gives two
    // requests and two log lines but one detection.
    engine_->trailingObjects = 2;
    FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "s", InfectedMark));
    Deliver(message);
    EXPECT_EQ(engine_->stopRequests, 2);
    EXPECT_EQ(Lines(Logger::LevelDebug, L"Stopping scan"), 2u);
    EXPECT_EQ(Lines(Logger::LevelDebug, L"Found malware message | part. Status = Infected"), 1u);
    EXPECT_EQ(antiSpam_->scans, 0);
}

TEST_F(ScanningTest, AnUnsupportedBodyTypeIsNotScanned) {
    // A body type the module does not handle, with no data behind it.
    FakeMessage message(4, nullptr, 0);
    // The message is delivered all the same; neither engine has been asked.
    EXPECT_EQ(Deliver(message), 1u);
    EXPECT_EQ(Lines(Logger::LevelDebug, L"Body type = 4"), 1u);
    EXPECT_EQ(Lines(Logger::LevelError, L"Couldn't open original message."), 1u);
    EXPECT_EQ(engine_->scans, 0);
    EXPECT_EQ(antiSpam_->scans, 0);
}

TEST_F(ScanningTest, TheSpamScanSeesABufferEndingInOneNul) {
    // Ten characters and no NUL: the spam engine must get eleven bytes, the last of them a NUL
    // added by the module.
    FakeMessage bare = FakeMessage::Buffer("0123456789");
    Deliver(bare);
    // Nine characters and a NUL make ten bytes, which must pass as they are without a second NUL.
    FakeMessage terminated = FakeMessage::Buffer(std::string("012345678") + '\0');
    Deliver(terminated);
    ASSERT_EQ(antiSpam_->buffers.size(), 2u);
    EXPECT_EQ(antiSpam_->buffers[0], std::string("0123456789") + '\0');
    EXPECT_EQ(antiSpam_->buffers[1], std::string("012345678") + '\0');
    // One line for the two messages, as only the first had to be completed.
    EXPECT_EQ(Lines(Logger::LevelDebug, L"Buffer isn't null terminated"), 1u);
}

TEST_F(ScanningTest, FileAndHandleBodiesAreScannedAndTheSpamCopyGoes) {
    const fs::path folder = fs::temp_directory_path() / fs::unique_path();
    fs::create_directories(folder);
    const fs::path file = folder / "message.eml";
    std::string content = Letter("a@example.test", "large", std::string(SpamMark) + std::string(2300, 'x'));
    // Cut or filled up to exactly 2500 bytes, so the copy can be compared with the content byte
    // for byte.
    content.resize(2500, 'y');
    {
        std::ofstream out(file.string(), std::ios::binary);
        out << content;
    }
    // The descriptor belongs to the test, which closes it after the delivery.
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FakeMessage handle(BdpMessageBody::Handle, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), 0);
    Deliver(handle);
    // Reading the message must leave the position at the start, where whoever reads the descriptor
    // next expects it.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);
    ASSERT_EQ(antiSpam_->files.size(), 1u);
    // A handle has no path to give to the spam engine, so the module copies the content into a
    // file of its own, which has to be complete and removed afterwards.
    EXPECT_EQ(antiSpam_->files[0], content);
    EXPECT_EQ(antiSpam_->paths[0].parent_path(), Impl().TemporaryFolder());
    EXPECT_FALSE(fs::exists(antiSpam_->paths[0]));
    EXPECT_TRUE(HasTag(handle.handedBack, "Spam - Detected"));

    // A named variable, as the message is given a pointer into its characters, which have to stay
    // valid during the delivery.
    const std::u16string path = StringHelper::ToUtf16(file.wstring());
    FakeMessage byPath(BdpMessageBody::File, const_cast<char16_t*>(path.c_str()), 0);
    Deliver(byPath);
    // A body that is already a file is scanned where it is, without a copy.
    EXPECT_EQ(antiSpam_->paths.back(), file);
    EXPECT_TRUE(HasTag(byPath.handedBack, "Spam - Detected"));
    // Only copies made by the module are removed; the file it was handed stays.
    EXPECT_TRUE(fs::exists(file));
    fs::remove_all(folder);
}

TEST_F(ScanningTest, AMessageTooLargeToHoldInMemoryIsMarkedFromItsFile) {
    // Above the in-memory limit the model keeps the message in its file and copies it into the marked copy, which
    // the module has already created.
    const fs::path folder = fs::temp_directory_path() / fs::unique_path();
    fs::create_directories(folder);
    const fs::path file = folder / "large.eml";
    {
        std::ofstream out(file.string(), std::ios::binary);
        out << Letter("a@example.test", "large", SpamMark);
    }
    // The rest is a hole: its length, no disk space.
    const std::uint64_t size = CorvaneEmailProtection::MessageFactory::InMemoryLimit + 1;
    fs::resize_file(file, size);
    const std::u16string path = StringHelper::ToUtf16(file.wstring());
    FakeMessage message(BdpMessageBody::File, const_cast<char16_t*>(path.c_str()), 0);
    Deliver(message);
    EXPECT_EQ(message.setCalls, 1);
    // The tag is looked for in the first 4096 bytes, so the search does not run through the whole
    // large copy.
    EXPECT_TRUE(HasTag(message.handedBack.substr(0, 4096), "Spam - Detected"));
    // The marked copy carries the whole message and the tag on top, so it has to be longer than
    // the original.
    EXPECT_GT(message.handedBack.size(), size);
    EXPECT_FALSE(fs::exists(message.handedBackPath));
    EXPECT_EQ(Lines(Logger::LevelError, L""), 0u);
    fs::remove_all(folder);
}

std::string Signed(const std::string& content) {
    // A signed message with one text part. X-Other is the field that a replacement must not take
    // over; the others above Content-Type are ones it is checked for.
    return "From: Sender <a@example.test>\r\nTo: reader@example.test\r\nCc: other@example.test\r\n"
           "Date: Thu, 17 Dec 2026 10:00:00 +0000\r\nMessage-ID: <s1@example.test>\r\nSubject: signed\r\n"
           "X-Other: dropped\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain\r\n\r\n" +
           content + "\r\n--b1\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--b1--\r\n";
}

// Builds depth + 1 multiparts inside one another, with a text part in the outermost and one in the
// innermost. Depth 2 gives b0 holding top and b1, b1 holding b2, and b2 holding deepest.
std::string Nested(std::size_t depth, const std::string& top, const std::string& deepest) {
    std::string text =
        "From: Sender <a@example.test>\r\nSubject: deep\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n--b0\r\nContent-Type: text/plain\r\n\r\n" +
        top + "\r\n";
    std::string tail;
    for (std::size_t i = 0; i < depth; ++i) {
        const std::string b = "b" + std::to_string(i);
        const std::string inner = "b" + std::to_string(i + 1);
        text += "--" + b + "\r\nContent-Type: multipart/mixed; boundary=\"" + inner + "\"\r\n\r\n";
        // Each closing line goes in front of the ones before it, so the innermost closes first:
        // for depth 2 the tail reads b1, then b0, and b2 is closed just before it.
        tail = "--" + b + "--\r\n" + tail;
    }
    text += "--b" + std::to_string(depth) + "\r\nContent-Type: text/plain\r\n\r\n" + deepest + "\r\n--b" +
            std::to_string(depth) + "--\r\n" + tail;
    return text;
}

TEST_F(ScanningTest, MessagesTheModelCannotTakeAreScannedAndMalwareIsReplaced) {
    const std::string plain = "From: a@example.test\r\nTo: reader@example.test\r\nSubject: plain\r\n\r\n" +
                              std::string(InfectedMark) + "\r\n";
    // Three ways of not being modelled: no MIME fields at all, a signed message, and 50000 levels
    // of nesting. In the nested one the malware is in the outermost part.
    for (const std::string& text : {plain, Signed(InfectedMark), Nested(50000, InfectedMark, "")}) {
        FakeMessage message = FakeMessage::Buffer(text);
        Deliver(message);
        ASSERT_EQ(message.setCalls, 1);
        EXPECT_TRUE(HasTag(message.handedBack, "Malware - Detected")) << message.handedBack.substr(0, 400);
        EXPECT_NE(DecodedBody(message.handedBack).find(BlockingText), std::string::npos);
        // The mark must be gone in every form: the replacement may not carry the original along.
        EXPECT_EQ(message.handedBack.find(InfectedMark), std::string::npos);
        // A small size shows that the replacement is built anew, since the deeply nested original
        // is far larger.
        EXPECT_LT(message.handedBack.size(), 4096u);
    }
    FakeMessage signedMessage = FakeMessage::Buffer(Signed(InfectedMark));
    Deliver(signedMessage);
    // The fields that let the reader recognise the message are taken over from the original.
    for (const char* field : {"From: Sender <a@example.test>", "To: reader@example.test", "Cc: other@example.test",
                              "Date: Thu, 17 Dec 2026", "Message-ID: <s1@example.test>"})
        EXPECT_NE(signedMessage.handedBack.find(field), std::string::npos) << field;
    EXPECT_EQ(signedMessage.handedBack.find("X-Other"), std::string::npos);

    // Clean but not modelled, or not scanned to its end: passed on as it came, without the notice.
    FakeMessage clean = FakeMessage::Buffer(Signed("hello"));
    Deliver(clean);
    EXPECT_EQ(clean.setCalls, 0);
    // Empties the log, so the count below belongs to the deeply nested message alone.
    logger_->Clear();
    // The failed object is at the bottom, so the scan does not reach a full verdict.
    FakeMessage deep = FakeMessage::Buffer(Nested(50000, "hello", FailedMark));
    Deliver(deep);
    EXPECT_EQ(deep.setCalls, 0);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"couldn't be scanned fully"), 1u);
}

// Nested past the limit in any spelling of its type fields, a message is never called clean: a clean verdict passes
// it unmarked as not fully scanned, and malware at its bottom still replaces it.
TEST_F(ScanningTest, MessagesNestedPastTheLimitInAnySpellingAreNeverMarkedClean) {
    for (const NestingSpelling& spelling : NestingSpellings()) {
        // Well apart on purpose, so the result does not depend on how far past the limit a message
        // is.
        for (const std::size_t levels : {std::size_t(1000), std::size_t(100000)}) {
            logger_->Clear();
            FakeMessage clean = FakeMessage::Buffer(SpelledNestedMessage(spelling, levels, "hello"));
            Deliver(clean);
            // The message passes as it came: a clean notice would claim more than the scan has
            // seen.
            EXPECT_EQ(clean.setCalls, 0) << spelling.name << " " << levels;
            EXPECT_EQ(Lines(Logger::LevelInfo, L"couldn't be scanned fully"), 1u) << spelling.name << " " << levels;
            // The same nesting with malware at the bottom; being over the limit must not stop the
            // detection from counting.
            FakeMessage infected = FakeMessage::Buffer(SpelledNestedMessage(spelling, levels, InfectedMark));
            Deliver(infected);
            ASSERT_EQ(infected.setCalls, 1) << spelling.name << " " << levels;
            EXPECT_TRUE(HasTag(infected.handedBack, "Malware - Detected")) << spelling.name << " " << levels;
            EXPECT_EQ(infected.handedBack.find(InfectedMark), std::string::npos) << spelling.name << " " << levels;
        }
    }
}

// Marking an infected message may fail (its file, its write, the hand-back): the blocking message then goes back
// from memory, and when even that is refused the proxy is told to withhold the message. Never the original.
TEST_F(ScanningTest, AnInfectedMessageWhoseMarkingFailsIsBlockedFromMemoryOrWithheld) {
    const std::string modelled = Letter("a@example.test", "file", InfectedMark);
    // Run once for a message the model takes and once for one it does not, as the two are marked
    // in different ways.
    for (const std::string& text : {modelled, Nested(50000, InfectedMark, "")}) {
        FakeMessage message = FakeMessage::Buffer(text);
        // Refuses the copy handed back as a file and leaves the hand-back from memory working.
        message.setFileStatus = BDP_ACCESS_DENIED;
        EXPECT_EQ(Deliver(message), static_cast<std::uint32_t>(BDP_SCAN_RESULT_DELIVER));
        // Two calls: the file that was refused, then the message from memory. The empty path shows
        // that the second had no file.
        ASSERT_EQ(message.setCalls, 2);
        EXPECT_TRUE(message.handedBackPath.empty());
        EXPECT_TRUE(HasTag(message.handedBack, "Malware - Detected")) << message.handedBack.substr(0, 400);
        EXPECT_NE(DecodedBody(message.handedBack).find(BlockingText), std::string::npos);
        EXPECT_EQ(message.handedBack.find(InfectedMark), std::string::npos);

        FakeMessage refused = FakeMessage::Buffer(text);
        // Now both ways are refused, so nothing harmless can be delivered in place of the message.
        refused.setStatus = BDP_NOT_ENOUGH_MEMORY;
        refused.setFileStatus = BDP_ACCESS_DENIED;
        EXPECT_EQ(Deliver(refused), static_cast<std::uint32_t>(BDP_SCAN_RESULT_WITHHOLD));
        EXPECT_EQ(refused.setCalls, 2);
    }
    // One withheld message for each of the two texts.
    EXPECT_EQ(Lines(Logger::LevelError, L"it is withheld"), 2u);
    // A clean message whose notice cannot be handed back is delivered as it came.
    FakeMessage clean = FakeMessage::Buffer(Letter("a@example.test", "hello", "hello"));
    clean.setFileStatus = BDP_ACCESS_DENIED;
    EXPECT_EQ(Deliver(clean), static_cast<std::uint32_t>(BDP_SCAN_RESULT_DELIVER));
    // One attempt only: without malware there is no need for the second way.
    EXPECT_EQ(clean.setCalls, 1);
}

TEST_F(ScanningTest, AHugeFieldIsLeftOutOfTheReplacement) {
    // 71680 characters, far longer than an ordinary subject, in a message whose fields are copied
    // into a replacement.
    const std::string subject(70 * 1024, 's');
    // The 15 characters replaced are the whole of Subject: signed, so the line keeps its own CRLF.
    FakeMessage message = FakeMessage::Buffer(
        Signed(InfectedMark).replace(Signed(InfectedMark).find("Subject: signed"), 15, "Subject: " + subject));
    Deliver(message);
    ASSERT_EQ(message.setCalls, 1);
    // The first 100 characters are enough to find the field even if it had been shortened.
    EXPECT_EQ(message.handedBack.find(subject.substr(0, 100)), std::string::npos);
    EXPECT_TRUE(HasTag(message.handedBack, "Malware - Detected"));
}

TEST_F(ScanningTest, ConcurrentMessagesMakeOneScannerEachAndReuseThemInOrder) {
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    // Holds each scan until both threads are inside one, so neither can take a scanner the other
    // has given back. The wait ends after 10 seconds, so scans that run one after the other fail
    // the test instead of hanging it.
    engine_->duringScan = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside >= 2; });
    };
    // The module has made scanners before this, so the checks count from here.
    const int madeBefore = engine_->scannersMade;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([this] {
            FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "s", "hello"));
            Deliver(message);
        });
    for (std::thread& t : threads) t.join();
    // The function refers to locals of this test and would wait in the later scans, so it goes
    // once both threads have ended.
    engine_->duringScan = nullptr;
    EXPECT_EQ(engine_->scannersMade - madeBefore, 2);
    EXPECT_EQ(Impl().PooledScanners(), 2u);

    std::vector<int> order;
    {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        // Drops the entries of the two concurrent scans, whose order is not fixed, under the mutex
        // that guards the vector.
        engine_->scanOrder.clear();
    }
    for (int i = 0; i < 4; ++i) {
        FakeMessage message = FakeMessage::Buffer(Letter("a@example.test", "s", "hello"));
        Deliver(message);
    }
    // Four more messages and still the same two scanners.
    EXPECT_EQ(engine_->scannersMade - madeBefore, 2);
    ASSERT_EQ(engine_->scanOrder.size(), 4u);
    // Taken from the front, given back at the back: the two alternate.
    EXPECT_NE(engine_->scanOrder[0], engine_->scanOrder[1]);
    EXPECT_EQ(engine_->scanOrder[0], engine_->scanOrder[2]);
    EXPECT_EQ(engine_->scanOrder[1], engine_->scanOrder[3]);
}

TEST_F(ScanningTest, AHundredMessagesLeaveNoFileAndNoAddressInTheLog) {
    for (int i = 0; i < 100; ++i) {
        // The three remainders mix the cases: message 5 is spam from the safe sender, 7 is signed
        // with an object that fails, and 14 is signed malware.
        const char* contents[] = {"hello", SpamMark, InfectedMark, FailedMark};
        const std::string from = i % 5 == 0 ? "friend@example.test" : "sender" + std::to_string(i) + "@example.test";
        FakeMessage message =
            FakeMessage::Buffer(i % 7 == 0 ? Signed(contents[i % 4]) : Letter(from, "s", contents[i % 4]));
        Deliver(message);
    }
    // Holds for every outcome above, marked, replaced or passed on.
    EXPECT_TRUE(FilesIn(Impl().TemporaryFolder()).empty());
    // One address from each source: the safe list, the plain letters and the signed messages.
    for (const char* address : {"friend@example.test", "sender1@example.test", "a@example.test"})
        EXPECT_FALSE(LogContains(address)) << address;
}

std::string DecodedBody(const std::string& message) {
    // The first blank line ends the fields, and decoding starts there. The raw message is
    // appended, so a search finds a text whether it was sent as base64 or plain; without a blank
    // line only the raw message is returned.
    const std::size_t start = message.find("\r\n\r\n");
    return (start == std::string::npos ? std::string() : Decoded(message.substr(start))) + message;
}

}  // namespace
}  // namespace EmailProtectionTests
