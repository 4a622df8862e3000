// The statistics module: the tracking client on the wire, the daily passes of the tracking worker with a clock the
// test steps, the report and the time-point file.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CryptHelper/Cipher.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "MessageImpl.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ModuleKeys.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "RecordingLogger.h"
#include "Report.h"
#include "StatisticsFiles.h"
#include "StatisticsServiceWrapper.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>

#include <sys/stat.h>

#include <atomic>
#include <cwctype>
#include <fstream>
#include <thread>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;
using namespace std::chrono_literals;

const std::string Path = "/tracking.asmx";
constexpr std::time_t Day = 24 * 60 * 60;
constexpr std::time_t December17 = 1797465600;  // 2026-12-17 00:00:00 UTC

SoapTestServer::Answer Answer(const std::string& fixture, int status = 200) {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = SoapTestServer::Fixture(std::string(CORVANE_STATISTICS_FIXTURES "/") + fixture);
    if (fixture.find("11") != std::string::npos) answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

// A calendar the test sets and a wait that ends when the test says so; it notes every period it was asked for.
class DayClock : public CorvaneTestSupport::TestClock {
  public:
    WallTime Now() const override { return TimeHelper::FromTimeT(now.load()); }
    // Notes the period in seconds.
    void Sleep(std::chrono::milliseconds period) const override {
        boost::unique_lock<boost::mutex> lock(mutex_);
        periods_.push_back(std::chrono::duration_cast<std::chrono::seconds>(period).count());
        changed_.notify_all();
        const std::size_t mine = periods_.size();
        while (released_ < mine) changed_.wait(lock);  // an interruption point
    }
    void Release() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    // Waits until the worker has finished `n` passes (it then waits for the n-th time).
    bool WaitForPasses(std::size_t n) {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return changed_.wait_for(lock, boost::chrono::seconds(10), [&] { return periods_.size() >= n; });
    }
    std::vector<long long> Periods() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return periods_;
    }

    std::atomic<std::time_t> now{December17 + 10 * 3600};

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable changed_;
    mutable std::vector<long long> periods_;
    std::size_t released_ = 0;
};

class StatisticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        WriteFile(settings_, "{\"tracking\": {\"endpoint\": \"" + server_.Url(Path) +
                                 "\", \"stall_timeout\": 120, \"exchange_timeout\": 120}}");
        ::chmod(settings_.c_str(), 0600);
        boost::filesystem::create_directories(CorvaneStatistics::StatisticsFolder());
    }
    void TearDown() override {
        if (director_) {
            director_->Stop();
            director_->Join();
        }
        director_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    void Start() {
        director_ = DllHelper::Create<CorvaneStatistics::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneStatistics::Detail::ParametersImpl>(), clock_);
        director_->Signals()->MessageCreated(
            [](boost::intrusive_ptr<CorvaneStatistics::IMessage> message) { message->Product(3); });
        director_->Start();
    }

    std::string TimePoint() const {
        std::string content;
        std::ifstream(CorvaneStatistics::TimePointFilePath().string()) >> content;
        return content;
    }

    TemporaryFolder data_;
    ScopedEnvironment commonData_{"CORVANE_COMMON_APPDATA", data_.Path().string()};
    TemporaryFolder folder_;
    boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    SoapTestServer server_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const boost::shared_ptr<DayClock> clock_ = boost::make_shared<DayClock>();
    boost::intrusive_ptr<CorvaneStatistics::Detail::DirectorImpl> director_;
};

TEST_F(StatisticsTest, TheRequestOnTheWireAndWhatEachAnswerGives) {
    struct Case {
        const char* name;
        SoapTestServer::Answer answer;
        bool accepted;
        std::wstring error;  // a 4000 line that must be there; empty: none
    };
    const Case cases[] = {
        {"SOAP 1.2 empty response", Answer("track-soap12.xml"), true, L""},
        {"SOAP 1.1 response with an unknown element", Answer("track-soap11.xml"), true, L""},
        {"fault", Answer("track-fault12.xml", 500), false, L"Tracking store unavailable"},
        {"HTTP 500 without body", SoapTestServer::Answer{500, {}, "text/plain", ""}, false, L"couldn't send stats"},
    };
    for (const Case& c : cases) {
        logger_->Clear();
        server_.Enqueue(Path, c.answer);
        EXPECT_EQ(StatisticsService::Wrapper::TrackActiveUser(L"{\"a\":\"\u00e9\"}"), c.accepted) << c.name;
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, c.accepted ? L"send stats result=0" : L"send stats result="), 1u)
            << c.name;
        if (c.error.empty())
            EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u) << c.name;
        else
            EXPECT_EQ(logger_->Count(Logger::LevelError, c.error), 1u) << c.name;
    }
    const auto request = server_.Requests(Path).at(0);
    EXPECT_EQ(request.requestLine, "POST /tracking.asmx HTTP/1.1");
    EXPECT_EQ(request.headers.at("content-type"),
              "application/soap+xml; charset=utf-8; action=\"http://tempuri.org/TrackActiveUser\"");
    EXPECT_NE(request.body.find("<tempuri:TrackActiveUser><tempuri:json>{\"a\":\"\xc3\xa9\"}</tempuri:json>"
                                "</tempuri:TrackActiveUser>"),
              std::string::npos)
        << request.body;

    // Nobody listening.
    WriteFile(settings_, "{\"tracking\": {\"endpoint\": \"http://127.0.0.1:" +
                             std::to_string(SoapTestServer::RefusedPort()) + "/tracking.asmx\"}}");
    EXPECT_FALSE(StatisticsService::Wrapper::TrackActiveUser(L"{}"));
}

TEST_F(StatisticsTest, TheReportIsExactlyTheFourMembers) {
    const auto message = DllHelper::Create<CorvaneStatistics::Detail::MessageImpl>();
    message->Product(CORVANE_PRODUCT_EDITION);
    const std::string machine = StringHelper::ToNarrow(SystemHelper::Computer::Uuid());
    const std::string report = StringHelper::ToNarrow(CorvaneStatistics::MakeStatsJson(*message));
    const std::string install = StringHelper::ToNarrow(CorvaneStatistics::InstallationId());
    EXPECT_EQ(report, "{\"app_ver\":\"11.12.945.9202\",\"install_id\":\"" + install + "\",\"machine_id\":\"" + machine +
                          "\",\"product\":" + std::to_string(CORVANE_PRODUCT_EDITION) + "}");
    EXPECT_EQ(install.size(), 36u);
    EXPECT_EQ(CorvaneStatistics::StatsJson("I\xc3\xa9\"", "M", -1),
              "{\"app_ver\":\"11.12.945.9202\",\"install_id\":\"I\\u00e9\\\"\",\"machine_id\":\"M\",\"product\":-1}");
}

TEST_F(StatisticsTest, TheInstallationFile) {
    // Missing: a key pair and an identifier are made once and the same identifier comes after a restart.
    const std::wstring id = CorvaneStatistics::InstallationId();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], L'4') << "a version-4 UUID";
    EXPECT_EQ(CorvaneStatistics::InstallationId(), id);
    struct stat status {};
    ASSERT_EQ(::stat(CorvaneStatistics::InstallationFilePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    const auto keyFile = CorvaneCommon::ModuleKeys::Path();
    ASSERT_EQ(::stat(keyFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    const auto pair = CorvaneCommon::ModuleKeys::Read("statistics_installation", L"test");
    ASSERT_TRUE(pair);

    struct Case {
        const char* name;
        std::wstring content;
        std::wstring id;
    };
    const std::wstring upper = CryptHelper::EncryptText(L"INSTALL-42", pair->key, pair->vector);
    std::wstring lower = upper;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    // Another key's ciphertext reads with valid padding by chance once in about 256 keys: the key is chosen so that
    // this one's padding does not.
    std::wstring badPadding;
    for (unsigned char first = 1; badPadding.empty() && first != 0; ++first) {
        CryptHelper::Key otherKey{};
        otherKey[0] = first;
        const std::wstring candidate = CryptHelper::EncryptText(L"INSTALL-42", otherKey, pair->vector);
        if (CryptHelper::DecryptText(candidate, pair->key, pair->vector).empty()) badPadding = candidate;
    }
    ASSERT_FALSE(badPadding.empty());
    const Case cases[] = {
        {"upper-case hex", upper, L"INSTALL-42"},
        {"lower-case hex and a line end", lower + L"\n", L"INSTALL-42"},
        {"not whole blocks", upper.substr(0, upper.size() - 2), L""},
        {"bad padding", badPadding, L""},
        {"not hex", L"zz" + upper.substr(2), L""},
    };
    for (const Case& c : cases) {
        WriteFile(CorvaneStatistics::InstallationFilePath(), StringHelper::ToNarrow(c.content));
        EXPECT_EQ(CorvaneStatistics::InstallationId(), c.id) << c.name;
    }

    // A link in its place is not read.
    logger_->Clear();
    const auto target = folder_.Path() / "installation";
    WriteFile(target, StringHelper::ToNarrow(upper));
    boost::filesystem::remove(CorvaneStatistics::InstallationFilePath());
    boost::filesystem::create_symlink(target, CorvaneStatistics::InstallationFilePath());
    EXPECT_EQ(CorvaneStatistics::InstallationId(), L"");
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 1u);

    // A key file others may read is refused and never replaced: no identifier at all.
    boost::filesystem::remove(CorvaneStatistics::InstallationFilePath());
    std::string keys;
    std::ifstream(keyFile.string()) >> keys;
    ::chmod(keyFile.c_str(), 0644);
    EXPECT_EQ(CorvaneStatistics::InstallationId(), L"");
    EXPECT_FALSE(boost::filesystem::exists(CorvaneStatistics::InstallationFilePath()));
    std::string after;
    std::ifstream(keyFile.string()) >> after;
    EXPECT_EQ(after, keys);
}

TEST_F(StatisticsTest, OneReportPerUtcDayAndTheFirstPassSendsAtOnce) {
    server_.Enqueue(Path, Answer("track-soap12.xml"));
    Start();
    ASSERT_TRUE(clock_->WaitForPasses(1));
    ASSERT_EQ(server_.Requests(Path).size(), 1u);
    const std::string machine = StringHelper::ToNarrow(SystemHelper::Computer::Uuid());
    const std::string install = StringHelper::ToNarrow(CorvaneStatistics::InstallationId());
    EXPECT_NE(server_.Requests(Path)[0].body.find("<tempuri:json>{\"app_ver\":\"11.12.945.9202\",\"install_id\":\"" +
                                                  install + "\",\"machine_id\":\"" + machine +
                                                  "\",\"product\":3}</tempuri:json>"),
              std::string::npos);
    EXPECT_EQ(TimePoint(), "20261217");
    // The log says what went, never the identifiers it carried, at any level.
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"the active-user report, "), 1u);
    for (const LoggerTests::RecordedLine& line : logger_->Lines())
        for (const std::string& identifier : {install, machine})
            EXPECT_EQ(line.message.find(StringHelper::ToWide(identifier)), std::wstring::npos) << identifier;

    // Six hours later, the same UTC day.
    clock_->now += 6 * 3600;
    clock_->Release();
    ASSERT_TRUE(clock_->WaitForPasses(2));
    EXPECT_EQ(server_.Requests(Path).size(), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"no stats send needed"), 1u);

    // Past UTC midnight.
    clock_->now = December17 + Day + 60;
    server_.Enqueue(Path, Answer("track-soap12.xml"));
    clock_->Release();
    ASSERT_TRUE(clock_->WaitForPasses(3));
    EXPECT_EQ(server_.Requests(Path).size(), 2u);
    EXPECT_EQ(TimePoint(), "20261218");
    EXPECT_EQ(clock_->Periods(), (std::vector<long long>{21600, 21600, 21600}));

    // Stop during the wait ends the worker at once.
    const auto start = std::chrono::steady_clock::now();
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(director_->Running());
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
}

TEST_F(StatisticsTest, AFailingServiceIsTriedEverySixHoursAndTheDateIsNeverSaved) {
    for (int i = 0; i < 3; ++i) server_.Enqueue(Path, Answer("track-fault12.xml", 500));
    Start();
    for (std::size_t pass = 1; pass <= 3; ++pass) {
        ASSERT_TRUE(clock_->WaitForPasses(pass));
        EXPECT_EQ(server_.Requests(Path).size(), pass);
        clock_->now += 6 * 3600 + 1;
        if (pass < 3) clock_->Release();
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"couldn't track active user"), 3u);
    EXPECT_FALSE(boost::filesystem::exists(CorvaneStatistics::TimePointFilePath()));
}

TEST_F(StatisticsTest, TheBuildsDefaultEndpointSendsNothingKeepsNoDateAndLogsNoError) {
    WriteFile(settings_, "{\"tracking\": {\"endpoint\": \"https://tracking.corvane.invalid/tracking.asmx\"}}");
    Start();
    ASSERT_TRUE(clock_->WaitForPasses(1));
    EXPECT_EQ(server_.Connections(), 0u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"couldn't track active user"), 1u);
    EXPECT_FALSE(boost::filesystem::exists(CorvaneStatistics::TimePointFilePath()));
}

TEST_F(StatisticsTest, APassThatThrowsIsLoggedAndTheNextPassRuns) {
    director_ = DllHelper::Create<CorvaneStatistics::Detail::DirectorImpl>(
        DllHelper::Create<CorvaneStatistics::Detail::ParametersImpl>(), clock_);
    int calls = 0;
    director_->Signals()->MessageCreated([&](boost::intrusive_ptr<CorvaneStatistics::IMessage>) {
        if (++calls == 1) throw std::runtime_error("the report could not be built");
    });
    director_->Start();
    director_->Start();  // a second Start while the worker runs: logged, nothing more
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"starting track of active user"), 2u);
    ASSERT_TRUE(clock_->WaitForPasses(1));
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"the report could not be built"), 1u);
    EXPECT_EQ(server_.Requests(Path).size(), 0u);
    server_.Enqueue(Path, Answer("track-soap12.xml"));
    clock_->Release();
    ASSERT_TRUE(clock_->WaitForPasses(2));
    EXPECT_EQ(server_.Requests(Path).size(), 1u);
    EXPECT_EQ(TimePoint(), "20261217");
}

TEST_F(StatisticsTest, StopEndsAReportTheServiceNeverAnswers) {
    SoapTestServer::Answer never;
    never.delay = 600s;
    server_.Enqueue(Path, never);
    Start();
    ASSERT_TRUE(server_.WaitForRequest(Path, 1, 5s));
    const auto start = std::chrono::steady_clock::now();
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(boost::filesystem::exists(CorvaneStatistics::TimePointFilePath()));
}

TEST_F(StatisticsTest, TheTimePointFile) {
    struct Case {
        const char* name;
        std::string content;
        const char* date;    // "" for none
        std::wstring error;  // the 4000 line; empty: none
    };
    const Case cases[] = {
        {"today", "20261217", "2026-Dec-17", L""},
        {"trailing text", "20261217xyz", "2026-Dec-17", L""},
        {"leading white space and a line end", "  20260301\n", "2026-Mar-01", L""},
        {"a date with hyphens", "2026-12-17", "", L""},
        {"the 30th of February", "20260230", "", L"Day of month is not valid for year"},
        {"too short", "202612", "", L"Day of month value is out of range 1..31"},
        {"over 64 bytes", "20261217" + std::string(57, ' '), "", L"larger than 64 bytes"},
        {"exactly 64 bytes", "20261217" + std::string(56, ' '), "2026-Dec-17", L""},
    };
    const auto path = CorvaneStatistics::TimePointFilePath();
    for (const Case& c : cases) {
        logger_->Clear();
        WriteFile(path, c.content);
        const auto date = CorvaneStatistics::ReadLastSendDate();
        EXPECT_EQ(date ? boost::gregorian::to_simple_string(*date) : "", c.date) << c.name;
        if (!*c.date) {
            EXPECT_EQ(logger_->Find(Logger::LevelError, c.error).size(), 1u) << c.name;
        }
    }

    // A link is not followed, for reading or for writing.
    logger_->Clear();
    const auto target = folder_.Path() / "target";
    WriteFile(target, "20261217");
    boost::filesystem::remove(path);
    boost::filesystem::create_symlink(target, path);
    EXPECT_FALSE(CorvaneStatistics::ReadLastSendDate());
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 1u);
    CorvaneStatistics::SaveLastSendDate(boost::gregorian::date(2027, 1, 2));
    EXPECT_FALSE(boost::filesystem::is_symlink(path));
    EXPECT_EQ(TimePoint(), "20270102");
    std::string kept;
    std::ifstream(target.string()) >> kept;
    EXPECT_EQ(kept, "20261217");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);

    // Missing: no report today, and nothing logged.
    logger_->Clear();
    boost::filesystem::remove(path);
    EXPECT_FALSE(CorvaneStatistics::ReadLastSendDate());
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
    EXPECT_EQ(boost::filesystem::directory_iterator(CorvaneStatistics::StatisticsFolder()),
              boost::filesystem::directory_iterator());
}

}  // namespace
