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

class LogsArchiveTest : public FeedbackFixture {
  protected:
    std::vector<std::string> Names(const CorvaneFeedback::Sender& sender, bool expected = true) {
        std::vector<unsigned char> archive;
        EXPECT_EQ(CreateLogsAttach(logs_, sender, archive), expected);
        return expected ? EntryNames(archive, folder_.Path() / "scratch.zip") : std::vector<std::string>{};
    }
    // The sender the service itself is, with its own logs.
    static CorvaneFeedback::Sender Service() { return {static_cast<std::uint32_t>(::geteuid()), true}; }

    boost::filesystem::path logs_ = data_.Path() / "Logs";
};

TEST_F(LogsArchiveTest, OnlyLogFilesByTheirRelativeNames) {
    boost::filesystem::create_directories(logs_ / "sub");
    EXPECT_TRUE(Names(Service()).empty()) << "an empty folder gives an empty archive";
    WriteFile(logs_ / "a.log", "first");
    WriteFile(logs_ / "b.txt", "not a log");
    WriteFile(logs_ / "A.LOG", "upper case");
    WriteFile(logs_ / "sub" / "c.log", "third");
    EXPECT_EQ(Names(Service()), (std::vector<std::string>{"a.log", "sub\\c.log"}));
    EXPECT_TRUE(boost::filesystem::is_empty(temporary_.Path())) << "nothing is written to the temporary folder";
}

TEST_F(LogsArchiveTest, LinksHardLinksAndFifosAreLeftOutWithoutBlocking) {
    boost::filesystem::create_directories(logs_);
    const auto secret = folder_.Path() / "secret";
    WriteFile(secret, "only root may read this");
    ::chmod(secret.c_str(), 0600);
    boost::filesystem::create_symlink(secret, logs_ / "x.log");
    boost::filesystem::create_directory_symlink(folder_.Path(), logs_ / "folder.log");
    const auto hard = data_.Path() / "hard";
    WriteFile(hard, "a file with a second name");
    boost::filesystem::create_hard_link(hard, logs_ / "h.log");
    ASSERT_EQ(::mkfifo((logs_ / "f.log").c_str(), 0666), 0);
    WriteFile(logs_ / "ok.log", "kept");
    EXPECT_EQ(Names(Service()), std::vector<std::string>{"ok.log"});
    for (const wchar_t* name : {L"left out: x.log", L"left out: h.log", L"left out: f.log", L"left out: folder.log"})
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, name), 1u) << name;
}

TEST_F(LogsArchiveTest, WhoseLogsGo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
    boost::filesystem::create_directories(logs_);
    WriteFile(logs_ / "service.log", "the service's own");
    WriteFile(logs_ / "nobody.log", "nobody's own");
    WriteFile(logs_ / "other.log", "another user's");
    ASSERT_EQ(::chown((logs_ / "nobody.log").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((logs_ / "other.log").c_str(), 4242, 4242), 0);
    EXPECT_EQ(Names({65534, false}), std::vector<std::string>{"nobody.log"});
    EXPECT_EQ(Names({65534, true}), (std::vector<std::string>{"nobody.log", "service.log"}));
    EXPECT_EQ(Names({0, true}), std::vector<std::string>{"service.log"});
    EXPECT_TRUE(Names(CorvaneFeedback::Sender()).empty()) << "no sender: no logs";
}

TEST_F(LogsArchiveTest, AnArchiveThatWouldPassTheCapIsRefused) {
    boost::filesystem::create_directories(logs_);
    std::string noise(11 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    WriteFile(logs_ / "big.log", noise);
    Names(Service(), false);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Logs zip file size is too big. It would pass 10485760 bytes"), 1u);

    // At the cap's edge: the same folder fits under a cap as large as the archive and no smaller.
    noise.resize(4000);
    WriteFile(logs_ / "big.log", noise);
    std::vector<unsigned char> archive;
    ASSERT_TRUE(CreateLogsAttach(logs_, Service(), archive));
    std::vector<unsigned char> again;
    EXPECT_TRUE(CreateLogsAttach(logs_, Service(), again, archive.size()));
    EXPECT_EQ(again, archive);
    EXPECT_FALSE(CreateLogsAttach(logs_, Service(), again, archive.size() - 1));
    EXPECT_TRUE(again.empty());
}

TEST_F(LogsArchiveTest, ALogsFolderThatIsALinkIsNotWalked) {
    boost::filesystem::create_directories(folder_.Path() / "elsewhere");
    WriteFile(folder_.Path() / "elsewhere" / "a.log", "x");
    boost::filesystem::create_directory_symlink(folder_.Path() / "elsewhere", logs_);
    Names(Service(), false);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"couldn't open the logs folder"), 1u);
}

}  // namespace
}  // namespace FeedbackTests
