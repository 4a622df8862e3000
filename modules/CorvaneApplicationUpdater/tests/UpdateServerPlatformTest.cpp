// The platform file, as the check reads it at every run.
#include "UpdateServerPlatform.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

namespace {

using CorvaneCommon::UpdateServerPlatform;

// Each row sets up one state at the platform path, loads it, then checks the returned text and the
// error log together, so a refused file must both give an empty platform and leave exactly one
// error.
TEST(UpdateServerPlatform, ReadsThePlatformOrGivesEmpty) {
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    const boost::filesystem::path file = UpdateServerPlatform::FilePath();
    boost::filesystem::create_directories(file.parent_path());
    // Holds the link's target away from the platform path, so the link row fails over the link
    // itself and not over its content, which is valid.
    const CorvaneTestSupport::TemporaryFolder elsewhere;
    const struct {
        const char* what;
        std::function<void()> place;
        std::wstring platform;
        // A fragment of the expected message is enough here. An empty one means the load must log
        // no error, as with a missing file or an empty platform.
        std::wstring logged;  // the 4000 line, empty for none
    } cases[] = {
        {"no file", [] {}, L"", L""},
        {"a platform", [&] { CorvaneTestSupport::WriteFile(file, R"({"platform": "beta", "other": 1})"); }, L"beta",
         L""},
        {"an empty platform", [&] { CorvaneTestSupport::WriteFile(file, R"({"platform": ""})"); }, L"", L""},
        {"the name in other letter case", [&] { CorvaneTestSupport::WriteFile(file, R"({"Platform": "beta"})"); }, L"",
         L"couldn't find platform"},
        {"a number", [&] { CorvaneTestSupport::WriteFile(file, R"({"platform": 5})"); }, L"", L"type must be string"},
        {"null", [&] { CorvaneTestSupport::WriteFile(file, R"({"platform": null})"); }, L"", L"type must be string"},
        {"whitespace only", [&] { CorvaneTestSupport::WriteFile(file, "  \n"); }, L"", L"could't read json value"},
        {"not json", [&] { CorvaneTestSupport::WriteFile(file, "platform=beta"); }, L"", L"could't read json value"},
        {"an empty file", [&] { CorvaneTestSupport::WriteFile(file, ""); }, L"", L"couldn't read data from file"},
        {"a folder", [&] { boost::filesystem::create_directory(file); }, L"", L"couldn't read data from file"},
        {"a link",
         [&] {
             CorvaneTestSupport::WriteFile(elsewhere.Path() / "real", R"({"platform": "beta"})");
             boost::filesystem::create_symlink(elsewhere.Path() / "real", file);
         },
         L"", L"couldn't read data from file"},
        {"65 KiB",
         [&] {
             // The padding alone is 65 * 1024 = 66560 bytes. The JSON is well formed and "beta" is
             // accepted in an earlier row, so only the size can cause the refusal.
             CorvaneTestSupport::WriteFile(file,
                                           R"({"platform": "beta", "pad": ")" + std::string(65 * 1024, 'x') + "\"}");
         },
         L"", L"couldn't read data from file"},
        {"a slash", [&] { CorvaneTestSupport::WriteFile(file, R"({"platform": "beta/../prod"})"); }, L"",
         L"platform refused: beta/../prod"},
        {"65 characters",
         [&] { CorvaneTestSupport::WriteFile(file, R"({"platform": ")" + std::string(65, 'a') + "\"}"); }, L"",
         L"platform refused"},
        {"a top level that is no object", [&] { CorvaneTestSupport::WriteFile(file, R"(["beta"])"); }, L"",
         L"not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row may have left a file, a folder or a link. remove_all handles all three,
        // removes a link without following it, and accepts a missing path.
        boost::filesystem::remove_all(file);
        c.place();
        // Clearing after the placement leaves only what the load itself logs.
        logger->Clear();
        EXPECT_EQ(UpdateServerPlatform::LoadFromFile(), c.platform);
        // The empty text counts errors whatever they say. Comparing this total with the matching
        // count below shows that the one error is the expected one.
        const std::size_t errors = logger->Count(Logger::LevelError, L"");
        if (c.logged.empty()) {
            EXPECT_EQ(errors, 0u);
        } else {
            EXPECT_EQ(errors, 1u);
            EXPECT_EQ(logger->Count(Logger::LevelError, c.logged), 1u);
        }
    }
    // The path is the real one that UpdateServerPlatform reads, so a leftover file would reach
    // later tests in this program.
    boost::filesystem::remove_all(file);
    Logger::LoggerHolder::Instance().Set(nullptr);
}

}  // namespace
