#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace CorvaneDesktopTests {

// A test with its own data folder and per-user folder, and a logger that keeps every line.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const CorvaneTestSupport::ScopedEnvironment data_{"CORVANE_COMMON_APPDATA", (folder_.Path() / "common").string()};
    const CorvaneTestSupport::ScopedEnvironment userData_{"XDG_DATA_HOME", (folder_.Path() / "user").string()};
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

}  // namespace CorvaneDesktopTests
