#include "MessageTestSupport.h"

#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/make_shared.hpp>

namespace EmailProtectionTests {

std::string Crlf(std::string text) {
    boost::replace_all(text, "\n", "\r\n");
    return text;
}

std::string NestedMessage(std::size_t levels) {
    std::string head = "From: a@b.example\r\nSubject: deep\r\n";
    for (std::size_t level = 0; level < levels; ++level) {
        const std::string boundary = "b" + std::to_string(level);
        head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n";
    }
    head += "Content-Type: text/plain\r\n\r\nbottom";
    for (std::size_t level = levels; level-- > 0;) head += "\r\n--b" + std::to_string(level) + "--\r\n";
    return head;
}

std::string ExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const ExceptionHelper::Exception& e) {
        return e.what();
    }
    return "<no exception>";
}

void MessageTest::SetUp() {
    logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger_);
}

void MessageTest::TearDown() { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

}  // namespace EmailProtectionTests
