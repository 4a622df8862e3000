#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <optional>
#include <string>

namespace sqlitepp {
class session;
}

namespace WebProtectionTests {

// A settings database of its own in a fresh folder, and a logger that keeps every line of the library.
class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A second session on the same file, to look at what the code under test stored.
    std::optional<std::string> StoredText(const std::string& table, const std::string& name) const;
    std::int64_t RowCount(const std::string& table) const;
    bool TableExists(const std::string& table) const;
    void Exec(const std::string& text) const;

    CorvaneTestSupport::TemporaryFolder folder_;
    std::string path_;
    boost::shared_ptr<sqlitepp::session> session_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

}  // namespace WebProtectionTests
