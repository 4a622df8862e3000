// A proxy library without its clean-up entry point: the director reports it when it goes, and goes.
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace WebProtectionTests {
namespace {

TEST(DirectorWithoutCleanup, TheMissingEntryPointIsLoggedAtDestruction) {
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    auto director = DllHelper::Create<CorvaneWebProtection::Detail::DirectorImpl>(
        boost::intrusive_ptr<CorvaneWebProtection::IParameters>(
            DllHelper::Create<CorvaneWebProtection::Detail::ParametersImpl>()));
    EXPECT_EQ(logger->Count(Logger::LevelError, L"BDP_PROXY_CLEANUP_C"), 0u);
    EXPECT_NO_THROW(director.reset());
    EXPECT_EQ(logger->Count(Logger::LevelError, L"BDP_PROXY_CLEANUP_C"), 1u);
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

}  // namespace
}  // namespace WebProtectionTests
