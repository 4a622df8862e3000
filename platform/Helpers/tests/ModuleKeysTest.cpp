// The key pairs that must equal a peer's: read only from a file that nobody else can read or change, each refusal
// logged once per pair, never with a key text.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ModuleKeys.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using CorvaneCommon::ModuleKeys;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;

const std::string Key = "00112233445566778899aabbccddeeff";
const std::string Vector = "F0E1D2C3B4A5968778695A4B3C2D1E0F";

class ModuleKeysTest : public ::testing::Test {
  protected:
    ModuleKeysTest() : logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        Logger::LoggerHolder::Instance().Set(logger_);
        ModuleKeys::ResetLogForTesting();
    }
    ~ModuleKeysTest() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    boost::filesystem::path Write(const std::string& text, mode_t mode = 0600) {
        const boost::filesystem::path file = folder_.Path() / "ModuleKeys.json";
        boost::filesystem::remove(file);
        WriteFile(file, text);
        ::chmod(file.c_str(), mode);
        return file;
    }
    void ExpectNoKeyTextLogged() {
        for (const auto& line : logger_->Lines()) {
            EXPECT_EQ(line.message.find(L"00112233"), std::wstring::npos) << "no key text in a log line";
            EXPECT_EQ(line.message.find(L"F0E1D2C3"), std::wstring::npos);
        }
    }

    TemporaryFolder folder_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

TEST_F(ModuleKeysTest, APairOfAPrivateFileIsRead) {
    const auto file = Write(R"({"other": {"key": "x"}, "pin_code_legacy": {"key": ")" + Key + R"(", "vector": ")" +
                            Vector + R"("}})");
    const auto pair = ModuleKeys::ReadFrom(file, "pin_code_legacy", L"Test");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->key[0], 0x00);
    EXPECT_EQ(pair->key[15], 0xff);
    EXPECT_EQ(pair->vector[0], 0xf0);
    EXPECT_EQ(pair->vector[15], 0x0f);
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(ModuleKeysTest, RefusedFilesAndPairsGiveNothingAndOneLineEach) {
    const std::string good = R"({"pin": {"key": ")" + Key + R"(", "vector": ")" + Vector + R"("}})";
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
    } cases[] = {
        {"readable by the group", good, 0640},
        {"readable by others", good, 0604},
        {"writable by others", good, 0602},
        {"not JSON", "{\"pin\": ", 0600},
        {"pair not named", R"({"other": {"key": ")" + Key + R"(", "vector": ")" + Vector + R"("}})", 0600},
        {"short key", R"({"pin": {"key": "0011", "vector": ")" + Vector + R"("}})", 0600},
        {"vector not hexadecimal", R"({"pin": {"key": ")" + Key + R"(", "vector": ")" + std::string(32, 'g') + R"("}})",
         0600},
        {"no vector", R"({"pin": {"key": ")" + Key + R"("}})", 0600},
        {"pair not an object", R"({"pin": ")" + Key + R"("})", 0600},
    };
    for (const auto& c : cases) {
        ModuleKeys::ResetLogForTesting();
        logger_->Clear();
        const auto file = Write(c.text, c.mode);
        EXPECT_FALSE(ModuleKeys::ReadFrom(file, "pin", L"Test")) << c.what;
        EXPECT_FALSE(ModuleKeys::ReadFrom(file, "pin", L"Test")) << c.what;
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Module key pair pin is not available"), 1u) << c.what;
        EXPECT_EQ(logger_->Lines().size(), 1u) << c.what;
    }
    ExpectNoKeyTextLogged();
}

TEST_F(ModuleKeysTest, ALinkAMissingFileAndAnotherUsersFileAreNotRead) {
    const auto file = Write(R"({"pin": {"key": ")" + Key + R"(", "vector": ")" + Vector + R"("}})");
    const auto link = folder_.Path() / "link.json";
    boost::filesystem::create_symlink(file, link);
    EXPECT_FALSE(ModuleKeys::ReadFrom(link, "pin", L"Test"));
    EXPECT_FALSE(ModuleKeys::ReadFrom(folder_.Path() / "missing.json", "another", L"Test"));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"not available"), 2u);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(ModuleKeys::ReadFrom(file, "third", L"Test")) << "a file of another user";
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"belongs to another user"), 1u);
    }
    ExpectNoKeyTextLogged();
}

TEST_F(ModuleKeysTest, TheFileLiesInTheOptionsFolderOfTheDataFolder) {
    CorvaneTestSupport::ScopedEnvironment common("CORVANE_COMMON_APPDATA", folder_.Path().string());
    EXPECT_EQ(ModuleKeys::Path(), folder_.Path() / "Tallomir" / "Corvane 11" / "Options" / "ModuleKeys.json");
    const auto file = ModuleKeys::Path();
    WriteFile(file, R"({"pin": {"key": ")" + Key + R"(", "vector": ")" + Vector + R"("}})");
    ::chmod(file.c_str(), 0600);
    EXPECT_TRUE(ModuleKeys::Read("pin", L"Test"));
}

}  // namespace
