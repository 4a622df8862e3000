// The logs attachment over a test Logs folder: which files go, what is left out, and the size cap.
#include "FeedbackTestSupport.h"
#include "LogsArchive.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <random>

namespace FeedbackTests {
namespace {

using CorvaneFeedback::Detail::CreateLogsAttach;
using CorvaneTestSupport::WriteFile;

// Limits with only the cap set; the read budget and the hooks keep their defaults.
CorvaneFeedback::Detail::LogsArchiveLimits Limits(std::size_t cap) {
    CorvaneFeedback::Detail::LogsArchiveLimits limits;
    limits.cap = cap;
    return limits;
}

class LogsArchiveTest : public FeedbackFixture {
  protected:
    // Checks the result as well as listing the entries, so callers may ignore what it returns.
    // When a refusal is expected the archive is not opened and the list is empty. The scratch file
    // lies in folder_, so it does not disturb the checks that temporary_ stays empty.
    std::vector<std::string> Names(const CorvaneFeedback::Sender& sender, bool expected = true,
                                   const std::vector<CorvaneFeedback::ProgramLog>& programs = {}) {
        std::vector<unsigned char> archive;
        EXPECT_EQ(CreateLogsAttach(logs_, sender, programs, archive), expected);
        return expected ? EntryNames(archive, folder_.Path() / "scratch.zip") : std::vector<std::string>{};
    }
    // The sender the service itself is, with its own logs.
    static CorvaneFeedback::Sender Service() { return {static_cast<std::uint32_t>(::geteuid()), true}; }

    // Only the path is set here. Each test creates the folder itself, which lets one of them put a
    // link in its place.
    boost::filesystem::path logs_ = data_.Path() / "Logs";
};

TEST_F(LogsArchiveTest, OnlyLogFilesByTheirRelativeNames) {
    boost::filesystem::create_directories(logs_ / "sub");
    EXPECT_TRUE(Names(Service()).empty()) << "an empty folder gives an empty archive";
    WriteFile(logs_ / "a.log", "first");
    WriteFile(logs_ / "b.txt", "not a log");
    WriteFile(logs_ / "A.LOG", "upper case");
    WriteFile(logs_ / "sub" / "c.log", "third");
    // The ending is matched with its case, so A.LOG stays out just as b.txt does. Names in the
    // archive use backslashes, whatever the separator on disk.
    EXPECT_EQ(Names(Service()), (std::vector<std::string>{"a.log", "sub\\c.log"}));
    EXPECT_TRUE(boost::filesystem::is_empty(temporary_.Path())) << "nothing is written to the temporary folder";
}

TEST_F(LogsArchiveTest, LinksHardLinksAndFifosAreLeftOutWithoutBlocking) {
    boost::filesystem::create_directories(logs_);
    // Lies outside the logs folder, so its text could reach the archive only by following the
    // link.
    const auto secret = folder_.Path() / "secret";
    WriteFile(secret, "only root may read this");
    ::chmod(secret.c_str(), 0600);
    boost::filesystem::create_symlink(secret, logs_ / "x.log");
    // The link to a folder also ends in .log, so its name alone would let it pass.
    boost::filesystem::create_directory_symlink(folder_.Path(), logs_ / "folder.log");
    const auto hard = data_.Path() / "hard";
    WriteFile(hard, "a file with a second name");
    // A hard link is a regular file to look at; what gives it away is its link count of two.
    boost::filesystem::create_hard_link(hard, logs_ / "h.log");
    // Opening a fifo for reading normally blocks until a writer comes, and none ever does here, so
    // a careless open would hang the test.
    ASSERT_EQ(::mkfifo((logs_ / "f.log").c_str(), 0666), 0);
    WriteFile(logs_ / "ok.log", "kept");
    EXPECT_EQ(Names(Service()), std::vector<std::string>{"ok.log"});
    for (const wchar_t* name : {L"left out: x.log", L"left out: h.log", L"left out: f.log", L"left out: folder.log"})
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, name), 1u) << name;
}

// The service's folder is the service's: its own logs go to root and administrators alone, and a file another user
// left there (before the folder was the service's alone) goes to nobody, its owner neither.
TEST_F(LogsArchiveTest, WhoseLogsGo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
    boost::filesystem::create_directories(logs_);
    WriteFile(logs_ / "service.log", "the service's own");
    WriteFile(logs_ / "nobody.log", "nobody's own");
    ASSERT_EQ(::chown((logs_ / "nobody.log").c_str(), 65534, 65534), 0);
    // Neither file goes: the service's log is not for this user, and owning nobody.log gives no
    // right to it.
    EXPECT_TRUE(Names({65534, false}).empty());
    // The same user with the flag set gets the service's log, but still not the file it owns
    // itself.
    EXPECT_EQ(Names({65534, true}), std::vector<std::string>{"service.log"});
    EXPECT_EQ(Names({0, true}), std::vector<std::string>{"service.log"});
    EXPECT_TRUE(Names(CorvaneFeedback::Sender()).empty()) << "no sender: no logs";
}

// The logs the sender's own program read and sent go below "programs\", after the service's, and the notes say which
// one the program sent only the last part of.
TEST_F(LogsArchiveTest, TheSendersProgramLogsGoBelowProgramsWithANoteOfWhatWasCut) {
    boost::filesystem::create_directories(logs_);
    WriteFile(logs_ / "service.log", "the service's own");
    // The number is the log's full size. "whole" has 5 of 5 bytes and needs no note, while "the
    // last part" has 13 of 4096 and gets one.
    const std::vector<CorvaneFeedback::ProgramLog> programs = {{"desktop.log", "whole", 5},
                                                               {"tray.log", "the last part", 4096}};
    std::vector<unsigned char> archive;
    // The sender may not have the service's logs, so service.log is missing here, yet the logs of
    // its own program still go.
    ASSERT_TRUE(CreateLogsAttach(logs_, {65534, false}, programs, archive));
    const boost::filesystem::path scratch = folder_.Path() / "scratch.zip";
    EXPECT_EQ(EntryNames(archive, scratch),
              (std::vector<std::string>{"programs\\desktop.log", "programs\\tray.log", "notes.txt"}));
    EXPECT_EQ(EntryContent(archive, scratch, "programs\\tray.log"), "the last part");
    EXPECT_EQ(EntryContent(archive, scratch, "notes.txt"), "programs\\tray.log: the last 13 of 4096 bytes\n");
    EXPECT_EQ(Names({0, true}, true, programs),
              (std::vector<std::string>{"service.log", "programs\\desktop.log", "programs\\tray.log", "notes.txt"}));
}

TEST_F(LogsArchiveTest, AnArchiveThatWouldPassTheCapIsRefused) {
    boost::filesystem::create_directories(logs_);
    // Noise that hardly compresses, so that the archive itself grows past the default cap of 10
    // MiB.
    std::string noise(11 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    WriteFile(logs_ / "big.log", noise);
    // The names are of no use here; the call is made for its check that the archive is refused.
    Names(Service(), false);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Logs zip file size is too big. It would pass 10485760 bytes"), 1u);

    // At the cap's edge: the same folder fits under a cap as large as the archive and no smaller.
    noise.resize(4000);
    WriteFile(logs_ / "big.log", noise);
    std::vector<unsigned char> archive;
    ASSERT_TRUE(CreateLogsAttach(logs_, Service(), {}, archive));
    std::vector<unsigned char> again;
    // The cap is inclusive: an archive of exactly that size is accepted, and one byte less refuses
    // it.
    EXPECT_TRUE(CreateLogsAttach(logs_, Service(), {}, again, Limits(archive.size())));
    // Holds only while the same folder gives the same bytes each time, which the cap taken from
    // the first archive's size relies on as well.
    EXPECT_EQ(again, archive);
    EXPECT_FALSE(CreateLogsAttach(logs_, Service(), {}, again, Limits(archive.size() - 1)));
    // The vector still held the accepted archive, so a refusal has to clear it and not just leave
    // it alone.
    EXPECT_TRUE(again.empty());
}

// Reading is bounded, not only writing: logs of zeros deflate a thousandfold.
class LogsArchiveReadingTest : public LogsArchiveTest {
  protected:
    // The archive under `limits`, counting the bytes read.
    std::vector<unsigned char> Archive(CorvaneFeedback::Detail::LogsArchiveLimits limits, bool expected = true) {
        // The hook goes into this method's own copy of the limits. The counters are not reset, so
        // a second call in one test adds to them.
        limits.afterReadForTesting = [this](std::size_t bytes) {
            read_ += bytes;
            ++reads_;
        };
        std::vector<unsigned char> archive;
        EXPECT_EQ(CreateLogsAttach(logs_, Service(), {}, archive, limits), expected);
        return archive;
    }
    // Empty when the archive has no notes.txt, which is how a test sees that nothing was left out
    // or cut.
    std::string Notes(const std::vector<unsigned char>& archive) {
        return EntryContent(archive, folder_.Path() / "scratch.zip", "notes.txt");
    }

    std::size_t read_ = 0;
    std::size_t reads_ = 0;
};

TEST_F(LogsArchiveReadingTest, ASparseLogIsLeftOutUnreadAndTheArchiveSaysSo) {
    boost::filesystem::create_directories(logs_);
    const int file = ::open((logs_ / "huge.log").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(file, 0);
    // Sets the length to 40 GiB, 42949672960 bytes, without writing any data, so the file takes up
    // almost no space on disk.
    ASSERT_EQ(::ftruncate(file, 40ll * 1024 * 1024 * 1024), 0);
    // A few real bytes in the middle show that a log counts as sparse even when it is not one
    // single hole.
    ASSERT_EQ(::pwrite(file, "a line", 6, 1024 * 1024), 6);
    ::close(file);
    WriteFile(logs_ / "small.log", "a line of the service");
    const auto archive = Archive({});
    EXPECT_EQ(EntryNames(archive, folder_.Path() / "scratch.zip"),
              (std::vector<std::string>{"small.log", "notes.txt"}));
    // 21 is the length of the one line in small.log, so those are all the bytes that were read.
    EXPECT_EQ(read_, 21u) << "nothing of the sparse log was read";
    // Finding the text at position 0 means that the note begins with it; what follows the size is
    // not compared.
    EXPECT_EQ(Notes(archive).rfind("huge.log: left out, sparse (42949672960 bytes, ", 0), 0u) << Notes(archive);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"left out, sparse: huge.log"), 1u);
}

TEST_F(LogsArchiveReadingTest, ADenseLogLargerThanTheCapIsCutAtTheCap) {
    boost::filesystem::create_directories(logs_);
    std::string lines;
    while (lines.size() < 12 * 1024 * 1024) lines += "20240103T101010 a line of the service, much like the last\n";
    // Repetitive lines compress well, so the archive stays under its cap and the cut comes from
    // the limit on reading.
    WriteFile(logs_ / "dense.log", lines);
    const auto archive = Archive({});
    EXPECT_EQ(read_, CorvaneFeedback::Detail::LogsArchiveCap);
    EXPECT_EQ(EntryContent(archive, folder_.Path() / "scratch.zip", "dense.log"),
              lines.substr(0, CorvaneFeedback::Detail::LogsArchiveCap));
    EXPECT_EQ(Notes(archive), "dense.log: cut after 10485760 of " + std::to_string(lines.size()) + " bytes\n");

    // A log of exactly the cap is whole, and said nothing about.
    WriteFile(logs_ / "dense.log", lines.substr(0, CorvaneFeedback::Detail::LogsArchiveCap));
    EXPECT_EQ(Notes(Archive({})), "");
}

TEST_F(LogsArchiveReadingTest, AllLogsTogetherAreReadNoFurtherThanTheBudget) {
    boost::filesystem::create_directories(logs_);
    // Repeated characters take next to no room once compressed, so the size cap is not reached and
    // the read budget alone decides.
    for (const char* name : {"a.log", "b.log", "c.log", "d.log"}) WriteFile(logs_ / name, std::string(600 * 1024, '0'));
    CorvaneFeedback::Detail::LogsArchiveLimits limits;
    limits.cap = 1024 * 1024;
    limits.readBudget = 1024 * 1024;
    const auto archive = Archive(limits);
    // a.log takes 614400 bytes of the budget of 1048576, which leaves 434176 for b.log. Nothing
    // remains for the other two, so they get a note but no entry.
    EXPECT_EQ(read_, 1024u * 1024);
    EXPECT_EQ(EntryNames(archive, folder_.Path() / "scratch.zip"),
              (std::vector<std::string>{"a.log", "b.log", "notes.txt"}));
    EXPECT_EQ(Notes(archive),
              "b.log: cut after 434176 of 614400 bytes\n"
              "c.log: left out, the archive read 1048576 bytes already\n"
              "d.log: left out, the archive read 1048576 bytes already\n");
}

TEST_F(LogsArchiveReadingTest, ACancelledArchiveEndsAtItsNextRead) {
    boost::filesystem::create_directories(logs_);
    WriteFile(logs_ / "dense.log", std::string(4 * 1024 * 1024, 'x'));
    CorvaneFeedback::Detail::LogsArchiveLimits limits;
    // Turns true once the hook has counted the second read, so a third read would mean that the
    // archive did not ask in between.
    limits.cancelled = [this] { return reads_ >= 2; };
    EXPECT_TRUE(Archive(limits, false).empty());
    EXPECT_EQ(reads_, 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Could not create logs zip file."), 0u) << "a stop is no failure";
}

TEST_F(LogsArchiveTest, ALogsFolderThatIsALinkIsNotWalked) {
    boost::filesystem::create_directories(folder_.Path() / "elsewhere");
    WriteFile(folder_.Path() / "elsewhere" / "a.log", "x");
    // The logs folder itself is the link, with a perfectly good log behind it. The archive must
    // fail, not come out empty.
    boost::filesystem::create_directory_symlink(folder_.Path() / "elsewhere", logs_);
    Names(Service(), false);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"couldn't open the logs folder"), 1u);
}

}  // namespace
}  // namespace FeedbackTests
