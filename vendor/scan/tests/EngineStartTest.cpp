// Starting and ending the engine, its extraction folder, the database information, password-protected content
// and the handles and arguments every entry point checks.

#include "ScanEngineTestSupport.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

namespace ScanEngineTests {
namespace {

using ScanEngineStartTest = ScanEngineTest;

// Drives the engine through its public calls and checks result codes, the outputs written and what
// is left on disk. The fixture hands every test a running engine and an instance, so tests that
// need a stopped engine end it first and then go through Start again. The extraction checks look
// below one root in the data folder, where a running engine keeps a folder of its own; the root
// itself stays when that folder goes. Scans leave their records in the fixture's recorder, which
// keeps them from one scan to the next, so a test that scans twice clears it in between.
boost::filesystem::path TemporaryRoot() { return CorvaneCommon::DataFolder() / "ScanEngineTemp"; }

// Lists whatever lies directly below the root, files included, in no particular order. The
// iterator throws when the root does not exist, so an empty result means that the root is there
// and holds nothing.
std::vector<boost::filesystem::path> EngineFolders() {
    std::vector<boost::filesystem::path> folders;
    for (const auto& entry : boost::filesystem::directory_iterator(TemporaryRoot())) folders.push_back(entry.path());
    return folders;
}

TEST_F(ScanEngineStartTest, FoldersWithoutUsableDatabasesDoNotStart) {
    // With the fixture's engine still running, the INIT_REQUIRED checks at the end would say
    // nothing about the failed starts.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().Uninitialize());
    const boost::filesystem::path base = folder_.Path() / "other-definitions";
    boost::filesystem::create_directories(base / "empty");
    // Only the folder "empty" is made explicitly; the others come into being with the file written
    // into them. Each exists, so a start there fails over its content and not over its path.
    CorvaneTestSupport::WriteFile(base / "malformed" / "broken.hdb", "this is not a signature line\n");
    CorvaneTestSupport::WriteFile(base / "unrelated" / "readme.txt", "no signatures here\n");
    CorvaneTestSupport::WriteFile(base / "bytecode-only" / "rules.cbc", "not even bytecode\n");

    EXPECT_EQ(THREAT_SCANNER_LOADING_ENGINE, Start(base / "empty"));
    EXPECT_EQ(THREAT_SCANNER_LOADING_ENGINE, Start(base / "malformed"));
    EXPECT_EQ(THREAT_SCANNER_LOADING_ENGINE, Start(base / "unrelated"));
    EXPECT_EQ(THREAT_SCANNER_LOADING_ENGINE, Start(base / "bytecode-only")) << "bytecode is never loaded";
    // A folder that does not exist, like an empty path, is a path error, which callers can tell
    // from a folder that exists but holds nothing loadable.
    EXPECT_EQ(THREAT_SCANNER_PATH_ERROR, Start(base / "missing"));
    EXPECT_EQ(THREAT_SCANNER_PATH_ERROR, Engine().InitializeEx(u"", u"", u"", nullptr));
    _InitializeParams tooSmall{};
    // The definitions folder passed along is a good one, so the refusal can only come from the
    // size given in the parameters.
    tooSmall.size = 40;
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT,
              Engine().InitializeEx(Text(firstDefinitions_).c_str(), u"", u"", &tooSmall));

    CThreatScannerStruct* instance = nullptr;
    EXPECT_EQ(THREAT_SCANNER_INIT_REQUIRED, Engine().CreateInstance(&instance));
    EXPECT_EQ(THREAT_SCANNER_INIT_REQUIRED, Scan(Write("eicar.com", Eicar())).result);
    EXPECT_TRUE(EngineFolders().empty()) << "failed starts leave no extraction folder behind";
}

TEST_F(ScanEngineStartTest, BytecodeBesideSignaturesIsIgnored) {
    CorvaneTestSupport::WriteFile(firstDefinitions_ / "rules.cbc", "not even bytecode\n");
    // Starts over the engine the fixture left running, which succeeds without an Uninitialize in
    // between.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_));
    std::uint32_t signatures = 0;
    std::uint32_t released = 0;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetDatabaseInformation(instance_, &signatures, &released));
    // The same count that DatabaseInformationGivesCountAndReleaseTime gets from this folder
    // without the bytecode file.
    EXPECT_EQ(2u, signatures);
}

TEST_F(ScanEngineStartTest, ExtractionFolderIsPrivateAndGoesWithTheEngine) {
    struct stat status {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check instead of
    // passing as its target.
    ASSERT_EQ(0, ::lstat(TemporaryRoot().c_str(), &status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly 0700.
    EXPECT_EQ(0700u, status.st_mode & 07777);
    // Must hold before the first entry is used below.
    ASSERT_EQ(1u, EngineFolders().size());
    ASSERT_EQ(0, ::lstat(EngineFolders()[0].c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 07777);

    // Archives are extracted there while they are scanned (each worker below a folder of its own), and nothing is
    // left afterwards.
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED,
              Scan(Write("outer.zip", ZipArchive({{"inner.zip", ZipArchive({{"eicar.com", Eicar()}})}}))).status);
    std::vector<std::string> left;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(EngineFolders()[0])) {
        const std::string name = entry.path().filename().string();
        // Only an empty, real folder named "worker-..." directly below the engine's folder may
        // remain. If worker-1 still held a file x, both would be listed: x for not being a folder,
        // worker-1 for not being empty. rfind with position 0 tests for the prefix, and
        // symlink_status keeps a link to a folder from counting as one.
        if (!boost::filesystem::is_directory(entry.symlink_status()) || name.rfind("worker-", 0) != 0 ||
            entry.path().parent_path() != EngineFolders()[0] || !boost::filesystem::is_empty(entry.path()))
            left.push_back(entry.path().string());
    }
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().Uninitialize());
    EXPECT_TRUE(EngineFolders().empty());
    EXPECT_EQ(THREAT_SCANNER_INIT_REQUIRED, Scan(Write("eicar.com", Eicar())).result)
        << "instances outlive the engine but cannot scan without one";
}

TEST_F(ScanEngineStartTest, ExtractionFolderMustNotBeALink) {
    // The running engine has its folder below the root, so it has to end before the root is
    // replaced.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().Uninitialize());
    boost::filesystem::remove_all(TemporaryRoot());
    const boost::filesystem::path elsewhere = folder_.Path() / "elsewhere";
    boost::filesystem::create_directories(elsewhere);
    boost::filesystem::create_directory_symlink(elsewhere, TemporaryRoot());

    EXPECT_EQ(THREAT_SCANNER_TMP_PATH, Start(firstDefinitions_));
    EXPECT_TRUE(boost::filesystem::is_empty(elsewhere)) << "nothing was made behind the link";

    // Removes the link itself, not the folder it points to.
    boost::filesystem::remove(TemporaryRoot());
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_)) << "a real folder is made again";
}

TEST_F(ScanEngineStartTest, DatabaseInformationGivesCountAndReleaseTime) {
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().Uninitialize());
    // The two files get different times, the .ndb file the later one. The release time expected
    // below is 1700000000, so the newest file decides and not the first or the oldest.
    utimbuf times{1600000000, 1600000000};
    ASSERT_EQ(0, ::utime((firstDefinitions_ / "corvane-test.hdb").c_str(), &times));
    times = {1700000000, 1700000000};
    ASSERT_EQ(0, ::utime((firstDefinitions_ / "corvane-test.ndb").c_str(), &times));
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_));

    std::uint32_t signatures = 0;
    std::uint32_t released = 0;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetDatabaseInformation(instance_, &signatures, &released));
    EXPECT_EQ(2u, signatures);
    EXPECT_EQ(1700000000u, released);
    // The count is a required output: a null pointer for it is refused even though the other
    // output is valid.
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().GetDatabaseInformation(instance_, nullptr, &released));
}

// A set the definitions updater installed carries its release time in its manifest: that is the set's, where the
// files' times are those of the install. A manifest without a readable one leaves the files' times in force.
TEST_F(ScanEngineStartTest, AnInstalledSetIsReleasedWhenItsManifestSays) {
    // 20240301T101112 is read as UTC: 1709251200 for midnight of that day plus 36672 seconds gives
    // 1709287872. A fraction of a second is dropped, and the other manifest fields may be absent.
    // Dashes and colons, a thirteenth month, a number in place of a string and text that is not
    // JSON each fall back to the files' time, 1700000000, and none of them keeps the engine from
    // starting.
    const struct {
        const char* manifest;
        std::uint32_t released;
    } cases[] = {
        {R"({"version": "1.0", "sequence": 4, "released": "20240301T101112", "files": []})", 1709287872u},
        {R"({"released": "20240301T101112.250000"})", 1709287872u},
        {R"({"released": "2024-03-01T10:11:12"})", 1700000000u},
        {R"({"released": "20241301T101112"})", 1700000000u},
        {R"({"released": 1709287872})", 1700000000u},
        {"not a manifest", 1700000000u},
    };
    for (const auto& sample : cases) {
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().Uninitialize());
        CorvaneTestSupport::WriteFile(firstDefinitions_ / "manifest.json", sample.manifest);
        // Both files get the same time, so the fallback value does not depend on which of them is
        // looked at.
        for (const char* file : {"corvane-test.hdb", "corvane-test.ndb"}) {
            utimbuf times{1700000000, 1700000000};
            ASSERT_EQ(0, ::utime((firstDefinitions_ / file).c_str(), &times));
        }
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_)) << sample.manifest;
        std::uint32_t signatures = 0;
        std::uint32_t released = 0;
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetDatabaseInformation(instance_, &signatures, &released));
        EXPECT_EQ(sample.released, released) << sample.manifest;
    }
}

TEST_F(ScanEngineStartTest, HandlesAndArgumentsAreChecked) {
    // A valid, non-null address that CreateInstance never returned: the engine has to recognise
    // its own handles, and a check for null alone would let this one through.
    CThreatScannerStruct* const stale = reinterpret_cast<CThreatScannerStruct*>(&recorder_);
    std::int32_t value = 0;
    // Values no call here should produce, set beforehand so that a write by any of the failing
    // scan calls below shows up in the checks after them.
    std::int32_t status = -1;
    std::int32_t threatType = -1;
    const char16_t* threatName = nullptr;
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE, Engine().SetIntOption(stale, THREAT_SCANNER_OPTION_DEEP_SCAN, 1));
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE, Engine().GetOption(nullptr, THREAT_SCANNER_OPTION_DEEP_SCAN, &value));
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE, Scan(Write("eicar.com", Eicar()), stale).result);
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE, Engine().DestroyInstance(stale));
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().ScanObject(instance_, THREAT_SCANNER_OBJECT_FILE, nullptr, 0,
                                                                   &status, &threatType, &threatName, 0, nullptr));
    // An empty path is a path error, while the null path above is an invalid argument.
    EXPECT_EQ(THREAT_SCANNER_PATH_ERROR, Engine().ScanObject(instance_, THREAT_SCANNER_OBJECT_FILE, u"", 0, &status,
                                                             &threatType, &threatName, 0, nullptr));
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED, Engine().ScanObject(instance_, THREAT_SCANNER_OBJECT_PROCESS, u"/proc/1", 0,
                                                                &status, &threatType, &threatName, 0, nullptr));
    // The number stands for a descriptor this process does not have open.
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE,
              Engine().ScanObjectByHandle(instance_, 987654, nullptr, 0, &status, &threatType, &threatName, 0));
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().ScanBuffer(instance_, nullptr, THREAT_SCANNER_OBJECT_STREAM, 10,
                                                                   nullptr, 0, &status, &threatType, &threatName));
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().ScanMappedMemory(instance_, THREAT_SCANNER_OBJECT_FILE, nullptr,
                                                                         0, -1, &status, &threatType, &threatName));
    EXPECT_EQ(-1, status) << "failed calls write no outputs";
    EXPECT_EQ(nullptr, threatName);

    CThreatScannerStruct* instance = nullptr;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().CreateInstance(&instance));
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().DestroyInstance(instance));
    EXPECT_EQ(THREAT_SCANNER_INVALID_HANDLE, Engine().DestroyInstance(instance)) << "a destroyed handle is stale";
}

// Only its address matters: it fills a function pointer beforehand, so that finding null there
// afterwards proves the call cleared it.
std::int32_t LeftOver(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t) { return 1; }

TEST_F(ScanEngineStartTest, SmartDatabaseMinifilterAndKeysAreNotProvided) {
    _SmartDBExportedFunctions functions{};
    // The caller states the structure's size before the call.
    functions.size = sizeof(functions);
    functions.getByFileId = &LeftOver;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().GetSmartDBFunctions(&functions));
    EXPECT_EQ(nullptr, functions.getByFileId);
    EXPECT_EQ(nullptr, functions.setByFileId);
    EXPECT_EQ(nullptr, functions.searchDat);
    EXPECT_EQ(THREAT_SCANNER_INVALID_ARGUMENT, Engine().GetSmartDBFunctions(nullptr));

    // Both calls report success, even with a null argument, so a caller that switches the
    // integration on and off sees no error.
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().EnableGZfltIntegration(nullptr));
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().DisableGZfltIntegration());

    // The sevens are markers: the second entry must still be 7 after the refused call.
    std::uint32_t keys[4] = {16, 7, 7, 7};
    EXPECT_EQ(THREAT_SCANNER_NOT_SUPPORTED, Engine().GetKeys(instance_, keys, 1, nullptr));
    EXPECT_EQ(7u, keys[1]);
}

// One call of the password callback. The name is copied, so the record does not depend on how long
// the engine keeps its string.
struct PasswordRequest {
    std::u16string name;
    std::int32_t capacity;
};

// The length goes both ways: on entry it holds the buffer's capacity, on return the number of
// characters written, without the terminator. The capacity is therefore recorded before the answer
// overwrites it.
void RecordPasswordRequest(std::int32_t, const char16_t* name, char16_t* buffer, std::int32_t* length, void* context) {
    static_cast<std::vector<PasswordRequest>*>(context)->push_back({name, *length});
    // An answer is accepted and cannot open the content.
    buffer[0] = u'x';
    buffer[1] = 0;
    *length = 1;
}

TEST_F(ScanEngineStartTest, PasswordProtectedArchivesAreReportedAndAskedFor) {
    std::vector<PasswordRequest> requests;
    // The vector is passed as the callback's context and filled during the scans, so it has to
    // outlive them.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetPasswordCallback(instance_, &RecordPasswordRequest, &requests));
    const boost::filesystem::path archive =
        Write("outer.zip", ZipArchive({{"locked.zip", ZipArchive({{"eicar.com", Eicar()}}, "secret")}}));

    const ScanResult scan = Scan(archive);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_PASSWORD_PROTECTED, scan.status)
        << "what could not be opened is not a threat, and the archive that holds it was not scanned in full";
    // The inner archive is reported first and the file that holds it last; the indexes below rely
    // on that order.
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(u"locked.zip", recorder_.records[0].innerObject);
    EXPECT_EQ(THREAT_SCANNER_STATUS_PASSWORD_PROTECTED, recorder_.records[0].objectStatus);
    EXPECT_NE(0, recorder_.records[0].objectFlags & THREAT_SCANNER_OBJECT_FLAG_ENCRYPTED);
    EXPECT_EQ(THREAT_SCANNER_STATUS_PASSWORD_PROTECTED, recorder_.records[1].objectStatus);
    // One request for one locked archive: the wrong answer does not lead to a second question.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(u"locked.zip", requests[0].name);
    EXPECT_EQ(256, requests[0].capacity);

    // Both lists keep growing from scan to scan, so the count after the next scan is only right if
    // they start empty.
    recorder_.records.clear();
    requests.clear();
    // The same locked archive as a file of its own, with no outer archive around it, is reported
    // alike and asked for once.
    const ScanResult locked = Scan(Write("locked.zip", ZipArchive({{"eicar.com", Eicar()}}, "secret")));
    EXPECT_EQ(THREAT_SCANNER_STATUS_PASSWORD_PROTECTED, locked.status);
    ASSERT_EQ(1u, requests.size());
}

}  // namespace
}  // namespace ScanEngineTests
