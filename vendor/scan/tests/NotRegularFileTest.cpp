// Only regular files are opened: a FIFO, device, folder or link given as a file to scan is reported as not
// scanned, and a link on the way to a file is never followed.

#include "ScanEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ScanEngineTests {
namespace {

struct NotScannedCase {
    const char* name;
    // Makes the object below the folder and gives the path to scan.
    std::function<boost::filesystem::path(const boost::filesystem::path& folder)> make;
    std::int32_t scanStatusFlag;
};

// Cases print as their names, in test output and test names alike.
void PrintTo(const NotScannedCase& sample, std::ostream* out) { *out << sample.name; }

class ScanEngineNotRegularFileTest : public ScanEngineTest, public ::testing::WithParamInterface<NotScannedCase> {};

TEST_P(ScanEngineNotRegularFileTest, IsReportedAsNotScannedWithoutBeingOpened) {
    const boost::filesystem::path target = GetParam().make(folder_.Path());
    // While the engine looks at a FIFO, nobody may have it open for reading: a writer opening it without
    // blocking would then fail with ENXIO.
    int writerError = 0;
    recorder_.answer = [&](const Record&) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
            const int writer = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            writerError = writer < 0 ? errno : 0;
            if (writer >= 0) ::close(writer);
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult scan = Scan(target);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status);
    EXPECT_EQ(u"", scan.threatName);
    ASSERT_EQ(1u, recorder_.records.size());
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, recorder_.records[0].objectStatus);
    EXPECT_EQ(GetParam().scanStatusFlag, recorder_.records[0].scanStatusFlags);
    EXPECT_EQ(Text(target), recorder_.records[0].objectPath);
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
        EXPECT_EQ(ENXIO, writerError);
    }
}

boost::filesystem::path InfectedFile(const boost::filesystem::path& folder) {
    const boost::filesystem::path file = folder / "real" / "eicar.com";
    CorvaneTestSupport::WriteFile(file, Eicar());
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Objects, ScanEngineNotRegularFileTest,
    ::testing::Values(
        NotScannedCase{"Fifo",
                       [](const boost::filesystem::path& folder) {
                           const boost::filesystem::path fifo = folder / "pipe";
                           EXPECT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
                           return fifo;
                       },
                       THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE},
        NotScannedCase{"SymlinkToInfectedFile",
                       [](const boost::filesystem::path& folder) {
                           const boost::filesystem::path link = folder / "link.com";
                           boost::filesystem::create_symlink(InfectedFile(folder), link);
                           return link;
                       },
                       THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE},
        NotScannedCase{"InfectedFileBehindLinkedFolder",
                       [](const boost::filesystem::path& folder) {
                           InfectedFile(folder);
                           boost::filesystem::create_directory_symlink(folder / "real", folder / "linked");
                           return folder / "linked" / "eicar.com";
                       },
                       THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED},
        NotScannedCase{"Folder",
                       [](const boost::filesystem::path& folder) {
                           boost::filesystem::create_directories(folder / "a-folder");
                           return folder / "a-folder";
                       },
                       THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE},
        NotScannedCase{"CharacterDevice",
                       [](const boost::filesystem::path&) { return boost::filesystem::path("/dev/null"); },
                       THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE},
        NotScannedCase{"MissingFile", [](const boost::filesystem::path& folder) { return folder / "no-such-file"; },
                       THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED}),
    [](const ::testing::TestParamInfo<NotScannedCase>& info) { return std::string(info.param.name); });

using ScanEngineRelativePathTest = ScanEngineTest;

// A relative path would lead wherever the host's working folder is: it is never opened, even when a detectable
// file lies there, and the system pass's object name ("<System>") names no file.
TEST_F(ScanEngineRelativePathTest, IsNeverOpened) {
    InfectedFile(folder_.Path());
    const boost::filesystem::path previous = boost::filesystem::current_path();
    boost::filesystem::current_path(folder_.Path());
    const ScanResult relative = Scan("real/eicar.com");
    CorvaneTestSupport::WriteFile(folder_.Path() / "<System>", Eicar());
    const ScanResult system = Scan("<System>");
    boost::filesystem::current_path(previous);

    for (const ScanResult& scan : {relative, system}) {
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
        EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status);
    }
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED, recorder_.records[0].scanStatusFlags);
}

using ScanEngineNotRegularHandleTest = ScanEngineTest;

// A descriptor of a FIFO handed in is not read: a read would wait for a writer that never comes.
TEST_F(ScanEngineNotRegularHandleTest, FifoDescriptorIsNotRead) {
    const boost::filesystem::path fifo = folder_.Path() / "pipe";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string content = Eicar();
    ASSERT_EQ(static_cast<ssize_t>(content.size()), ::write(writer, content.data(), content.size()));
    std::int32_t status = -1;
    std::int32_t threatType = -1;
    const char16_t* threatName = nullptr;

    ASSERT_EQ(THREAT_SCANNER_SUCCESS,
              Engine().ScanObjectByHandle(instance_, reader, nullptr, 0, &status, &threatType, &threatName, 0));

    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, status);
    char left[128];
    EXPECT_EQ(static_cast<ssize_t>(content.size()), ::read(reader, left, sizeof(left))) << "nothing was consumed";
    ::close(writer);
    ::close(reader);
}

}  // namespace
}  // namespace ScanEngineTests
