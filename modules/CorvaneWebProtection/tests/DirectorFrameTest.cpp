// The director's construction, collaborators and clean-up over a fake proxy library with scripted answers, which
// lies in this program's own folder.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneWebProtection/IMalwareScannerOptions.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "FakeCollaborators.h"
#include "FakeEngine.h"
#include "Logger/LoggerHolder.h"
#include "MalwareUrls.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace WebProtectionTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneWebProtection::Detail::DirectorImpl;
using CorvaneWebProtection::Detail::ParametersImpl;

class DirectorFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
        Logger::LoggerHolder::Instance().Set(logger_);
        // The run's data folder is shared by the program's tests: each starts without settings.
        fs::remove_all(CorvaneCommon::DataFolder() / "Options");
        journal_ = std::make_unique<ScopedEnvironment>("FAKE_HTTPROXY_JOURNAL", (folder_.Path() / "journal").string());
        parameters_ = DllHelper::Create<ParametersImpl>();
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

    boost::intrusive_ptr<CorvaneWebProtection::IDirector> Create() {
        return DllHelper::Create<DirectorImpl>(boost::intrusive_ptr<CorvaneWebProtection::IParameters>(parameters_));
    }
    // The text of the exception that creation fails with.
    std::string Failure() {
        try {
            Create();
        } catch (const std::exception&) {
            return boost::current_exception_diagnostic_information();
        }
        ADD_FAILURE() << "the director was created";
        return {};
    }
    std::vector<std::string> Journal() const {
        std::ifstream file((folder_.Path() / "journal").string());
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            if (line != "unload" && line.rfind("loaded from ", 0) != 0) lines.push_back(line);
        return lines;
    }
    std::size_t Lines(std::uint32_t level, const std::wstring& text) const { return logger_->Count(level, text); }

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    std::unique_ptr<ScopedEnvironment> journal_;
    boost::intrusive_ptr<ParametersImpl> parameters_;
};

TEST_F(DirectorFrameTest, StartsTheProxyOnPort80WithItsCallbackAndCleansUpOnceAtDestruction) {
    auto director = Create();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"option max_body_size=1048576",
                                                   "init version=65538 port=80 count=1 context=set callback=set"}));
    EXPECT_EQ(Lines(Logger::LevelInfo, L"Setting max body size to 1048576 bytes"), 1u);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"Different SDK interfaces"), 0u);
    // From the program's own folder, by its full path, never through the loader's search.
    std::ifstream file((folder_.Path() / "journal").string());
    std::string loaded;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("loaded from ", 0) == 0) loaded = line;
    EXPECT_EQ(loaded,
              "loaded from " + (ProcessHelper::Process::ExecutablePath().parent_path() / "libhttproxy.so").string());
    director.reset();
    const auto journal = Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[2], "cleanup");
}

TEST_F(DirectorFrameTest, AProxyOfAnotherVersionIsUsedAndLogged) {
    ScopedEnvironment version("FAKE_HTTPROXY_VERSION", "65537");
    auto director = Create();
    EXPECT_EQ(Lines(Logger::LevelInfo, L"Different SDK interfaces. Proxy version is 65537 , and required is 65538"),
              1u);
    director.reset();
    EXPECT_EQ(Journal().back(), "cleanup");
}

TEST_F(DirectorFrameTest, AFailingStartFailsCreationWithTheStatusNameAndNoCleanUp) {
    const std::pair<const char*, const char*> cases[] = {{"3", "BDP_ACCESS_DENIED"}, {"9", "Unknown status"}};
    for (const auto& [status, name] : cases) {
        SCOPED_TRACE(status);
        ScopedEnvironment init("FAKE_HTTPROXY_INIT_STATUS", status);
        fs::remove(folder_.Path() / "journal");
        logger_->Clear();
        EXPECT_NE(Failure().find(name), std::string::npos);
        EXPECT_EQ(Lines(Logger::LevelError, L"Could not initialize http interceptor"), 1u);
        const auto journal = Journal();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "cleanup"), 0);
    }
}

TEST_F(DirectorFrameTest, ARefusedBodySizeIsLoggedAndTheProxyStillStarts) {
    ScopedEnvironment option("FAKE_HTTPROXY_OPTION_STATUS", "1");
    const auto director = Create();
    EXPECT_EQ(Lines(Logger::LevelError, L"Couldn't set max body size. Error = 1"), 1u);
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(DirectorFrameTest, SafeModeRefusesBeforeTheProxyIsLoaded) {
    ScopedEnvironment safeMode("CORVANE_SAFE_MODE", "1");
    EXPECT_NE(Failure().find("CorvaneWebProtection can't be loaded in safe mode."), std::string::npos);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(DirectorFrameTest, WithoutAUsableUrlDatabaseTheDirectorStartsWithoutTheList) {
    fs::create_directories(CorvaneWebProtection::MalwareUrls::DatabasePath());
    const auto director = Create();
    EXPECT_FALSE(director->MalwareUrlsInitialized());
    std::size_t logged = 0;
    for (const auto& line : logger_->Lines())
        if (line.level == Logger::LevelError &&
            line.function == "CorvaneWebProtection::Detail::DirectorImpl::CreateMalwareUrls")
            ++logged;
    EXPECT_EQ(logged, 1u);
    director->StartMalwareUrlsUpdater();
    EXPECT_TRUE(director->MalwareScanner());
}

TEST_F(DirectorFrameTest, EmptyCollaboratorsAreAllowedAndEachSetterStoresOnlyTheFirst) {
    const auto director = Create();
    EXPECT_FALSE(director->AntiMalwareEngine());
    EXPECT_FALSE(director->AntiPhishing());
    EXPECT_FALSE(director->ParentalControl());
    EXPECT_TRUE(director->MalwareUrlsInitialized());

    const auto first = DllHelper::Create<FakeAntiPhishing>();
    director->AntiPhishing(first);
    director->AntiPhishing(DllHelper::Create<FakeAntiPhishing>());
    EXPECT_EQ(director->AntiPhishing(), first);
    EXPECT_EQ(parameters_->AntiPhishing(), first);
}

TEST_F(DirectorFrameTest, ALateEngineReachesThePoolAndASecondOneDoesNot) {
    const auto director = Create();
    const auto pool = director->MalwareScanner();
    ASSERT_TRUE(pool);
    EXPECT_FALSE(pool->Initialized());
    const auto firstControl = std::make_shared<FakeEngineControl>();
    const auto secondControl = std::make_shared<FakeEngineControl>();
    const auto first = MakeFakeEngine(firstControl);
    director->AntiMalwareEngine(first);
    director->AntiMalwareEngine(MakeFakeEngine(secondControl));
    EXPECT_EQ(director->AntiMalwareEngine(), first);
    EXPECT_TRUE(pool->Initialized());
    pool->PushScanner(pool->PopScanner());
    EXPECT_EQ(firstControl->scannersMade, 1);
    EXPECT_EQ(secondControl->scannersMade, 0);
}

TEST_F(DirectorFrameTest, ALateParentalControlIsPassedOnOnceAndItsListsAreCopied) {
    const auto director = Create();
    std::vector<std::wstring> added;
    const boost::signals2::scoped_connection addedConnection =
        director->Signals()->PresetAdded([&](const std::wstring& id) { added.push_back(id); });
    const auto parentalControl = DllHelper::Create<FakeParentalControl>();
    parentalControl->signals->presetAdded(L"before");
    director->ParentalControl(parentalControl);
    // A second hand-over connects nothing more.
    director->ParentalControl(DllHelper::Create<FakeParentalControl>());
    director->ParentalControl(parentalControl);
    parentalControl->signals->presetAdded(L"{preset}");
    EXPECT_EQ(added, std::vector<std::wstring>{L"{preset}"});

    std::vector<CorvaneParentalControl::ExcludeUrl> urls{{7, L"kids.example"}};
    const std::vector<CorvaneParentalControl::ExcludeUrl>* seen = nullptr;
    const boost::signals2::scoped_connection urlsConnection = director->Signals()->ExcludeUrlsAdded(
        [&](const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>& list) {
            seen = &list;
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list[0].Url, L"kids.example");
        });
    parentalControl->signals->excludeUrlsAdded(L"{preset}", urls);
    EXPECT_NE(seen, &urls);
}

TEST_F(DirectorFrameTest, ASubscribersExceptionStaysOutOfTheParentalControlThread) {
    const auto parentalControl = DllHelper::Create<FakeParentalControl>();
    parameters_->ParentalControl(parentalControl);
    const auto director = Create();
    const boost::signals2::scoped_connection connection =
        director->Signals()->PresetRemoved([](const std::wstring&) { throw std::runtime_error("subscriber failed"); });
    EXPECT_NO_THROW(parentalControl->signals->presetRemoved(L"{preset}"));
    EXPECT_EQ(Lines(Logger::LevelError, L"subscriber failed"), 1u);
}

TEST_F(DirectorFrameTest, TheSwitchesFollowTheOptionsAndWebProtectionRereadsTheOthers) {
    // Observed through the log lines the handlers write; the traffic tests show their effect on messages.
    const auto director = Create();
    logger_->Clear();
    director->Options()->MalwareScannerEnable(false);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"malware_scanner_enabled_ = 0"), 1u);
    director->Options()->WebProtectionEnable(false);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"web_protection_enabled_ = 0"), 1u);
    logger_->Clear();
    director->Options()->WebProtectionEnable(true);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"web_protection_enabled_ = 1"), 1u);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"malware_scanner_enabled_ = 0"), 1u);
    EXPECT_EQ(Lines(Logger::LevelInfo, L"phishing_detection_enabled_ = 1"), 1u);
}

}  // namespace
}  // namespace WebProtectionTests
