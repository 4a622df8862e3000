#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>

namespace EmailProtectionTests {

// Test messages are written with "\n" and sent with CR LF, as mail travels.
std::string Crlf(std::string text);
using CorvaneTestSupport::Eicar;
// A message nested this many multipart levels deep, with one text part at the bottom.
std::string NestedMessage(std::size_t levels);

// The text of the ExceptionHelper::Exception the action throws, else "<no exception>".
std::string ExceptionText(const std::function<void()>& action);

// A logger that keeps every line of the library, and a folder of the test's own.
class MessageTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    CorvaneTestSupport::TemporaryFolder folder_;
};

}  // namespace EmailProtectionTests
