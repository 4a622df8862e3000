#pragma once

// What the feedback module's tests share: the test server named in the settings file, a recording logger, and the
// entry names of a zip archive.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace FeedbackTests {

const std::string Path = "/feedback.asmx";

inline CorvaneTestSupport::SoapTestServer::Answer Answer(const std::string& fixture, int status = 200) {
    CorvaneTestSupport::SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = CorvaneTestSupport::SoapTestServer::Fixture(std::string(CORVANE_FEEDBACK_FIXTURES "/") + fixture);
    if (fixture.find("11") != std::string::npos) answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

// The names of the entries of a zip archive in memory, in archive order; {"(unreadable)"} when it is no archive.
inline std::vector<std::string> EntryNames(const std::vector<unsigned char>& archive,
                                           const boost::filesystem::path& scratch) {
    CorvaneTestSupport::WriteFile(scratch, std::string(archive.begin(), archive.end()));
    std::vector<std::string> names;
    // An archive without entries is its end record alone, which the reading library takes for no archive.
    if (archive.size() == 22 && archive[0] == 'P' && archive[1] == 'K' && archive[2] == 5 && archive[3] == 6)
        return names;
    unzFile zip = unzOpen64(scratch.c_str());
    if (!zip) return {"(unreadable)"};
    for (int found = unzGoToFirstFile(zip); found == UNZ_OK; found = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

// The content of one entry of a zip archive in memory and its size; empty when there is no such entry.
inline std::string EntryContent(const std::vector<unsigned char>& archive, const boost::filesystem::path& scratch,
                                const std::string& entry) {
    CorvaneTestSupport::WriteFile(scratch, std::string(archive.begin(), archive.end()));
    std::string content;
    unzFile zip = unzOpen64(scratch.c_str());
    if (!zip) return content;
    if (unzLocateFile(zip, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) content.append(buffer, got);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return content;
}

class FeedbackFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        Endpoint(server_.Url(Path), "");
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    void Endpoint(const std::string& url, const std::string& more) {
        CorvaneTestSupport::WriteFile(settings_, "{\"feedback\": {\"endpoint\": \"" + url + "\"" + more + "}}");
        ::chmod(settings_.c_str(), 0600);
    }

    CorvaneTestSupport::TemporaryFolder data_;
    CorvaneTestSupport::ScopedEnvironment commonData_{"CORVANE_COMMON_APPDATA", data_.Path().string()};
    CorvaneTestSupport::TemporaryFolder folder_;
    boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    CorvaneTestSupport::ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    CorvaneTestSupport::TemporaryFolder temporary_;
    CorvaneTestSupport::ScopedEnvironment tmpdir_{"TMPDIR", temporary_.Path().string()};
    CorvaneTestSupport::SoapTestServer server_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

}  // namespace FeedbackTests
