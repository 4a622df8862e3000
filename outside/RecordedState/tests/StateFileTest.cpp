#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordedState/StateFile.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <thread>
#include <vector>

namespace {

using RecordedState::StateFile;

class StateFileTest : public ::testing::Test {
  protected:
    StateFileTest() { CorvaneCommon::CreateDataFolderTree(); }
    boost::filesystem::path Options() const { return CorvaneCommon::DataFolder() / "Options"; }
};

TEST_F(StateFileTest, ChangesAreKeptInTheDataFoldersOptionsFolder) {
    const StateFile state(L"test", "State.json");
    EXPECT_EQ(state.Path(), Options() / "State.json");
    EXPECT_EQ(state.Read(), nlohmann::json::object());

    state.Update([](nlohmann::json& document) { document["Firewall"]["State"] = "on"; });
    state.Update([](nlohmann::json& document) { document["Antivirus"]["State"] = "off"; });

    const nlohmann::json document = StateFile(L"test", "State.json").Read();
    EXPECT_EQ(document["Firewall"]["State"], "on");
    EXPECT_EQ(document["Antivirus"]["State"], "off");
    EXPECT_FALSE(boost::filesystem::exists(Options() / "State.json.new"));
}

TEST_F(StateFileTest, ConcurrentChangesAreNeverLost) {
    // Each thread has its own object, as separate processes would.
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([thread] {
            const StateFile state(L"test", "State.json");
            for (int change = 0; change < 25; ++change)
                state.Update([&](nlohmann::json& document) {
                    document["count"] = document.value("count", 0) + 1;
                    document["thread" + std::to_string(thread)] = change + 1;
                });
        });
    for (auto& thread : threads) thread.join();

    const nlohmann::json document = StateFile(L"test", "State.json").Read();
    EXPECT_EQ(document["count"], 100);
    for (int thread = 0; thread < 4; ++thread) EXPECT_EQ(document["thread" + std::to_string(thread)], 25);
}

TEST_F(StateFileTest, ADamagedDocumentIsMovedAsideAndLogged) {
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    CorvaneTestSupport::WriteFile(Options() / "State.json", "{\"Firewall\": ");

    const StateFile state(L"CorvaneTest", "State.json");
    state.Update([](nlohmann::json& document) { document["Firewall"]["State"] = "on"; });

    EXPECT_EQ(CorvaneTestSupport::ReadFile(Options() / "State.json.damaged"), "{\"Firewall\": ");
    EXPECT_EQ(state.Read()["Firewall"]["State"], "on");
    ASSERT_EQ(logger->Lines().size(), 1u);
    EXPECT_EQ(logger->Lines()[0].component, L"CorvaneTest");
    EXPECT_EQ(logger->Lines()[0].level, 4000u);
    Logger::LoggerHolder::Instance().Set(nullptr);
}

TEST_F(StateFileTest, FailuresRaiseAndChangeNothing) {
    // A link in place of the document is not followed.
    const boost::filesystem::path elsewhere = CorvaneTestSupport::TestRunRoot() / "elsewhere.json";
    CorvaneTestSupport::WriteFile(elsewhere, "{}");
    boost::filesystem::create_symlink(elsewhere, Options() / "Linked.json");
    EXPECT_THROW(StateFile(L"test", "Linked.json").Read(), ExceptionHelper::Exception);
    EXPECT_EQ(CorvaneTestSupport::ReadFile(elsewhere), "{}");

    // Nothing creates the Options folder: that is the service's.
    boost::filesystem::remove_all(Options());
    try {
        StateFile(L"test", "State.json").Update([](nlohmann::json&) {});
        FAIL();
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_NE(std::string(e.what()).find((Options() / "State.json.lock").string()), std::string::npos);
    }
    EXPECT_FALSE(boost::filesystem::exists(Options()));
}

}  // namespace
