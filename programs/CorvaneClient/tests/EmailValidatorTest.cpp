// The shared e-mail address check.

#include "CorvaneClient/CorvaneCommon/Detail/EmailValidator.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the address check over a table of whole texts and then over texts around the length limit,
// while a recording logger sits in the shared LoggerHolder. Both tests end by requiring that the
// logger took no line, so a refusal has to be silent as well as correct. The check is called
// through the type alone, with no validator object to set up.
typedef CorvaneCommon::Detail::EmailValidator<CorvaneCommon::EmailValidatorTag> Validator;

class EmailValidatorTest : public ::testing::Test {
  protected:
    // The holder is reached through Instance() and is not part of the fixture, so TearDown takes
    // the recorder out again; otherwise later tests in the same program would go on logging to it.
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(EmailValidatorTest, TheWholeTextMustBeAnAddress) {
    const struct {
        std::wstring address;
        bool valid;
    } rows[] = {
        {L"friend@example.test", true},
        // Internationalised addresses.
        {L"ü@bücher.de", true},
        {L"用户@例子.广告", true},
        {L"jörg.müller@straße.example", true},
        {L"ü@bücher", false},
        {L"u\u202Eed@example.test", false},
        {L"a@exam\u200Bple.test", false},
        {L"a\u0085b@example.test", false},
        {L"first.last+tag@mail.example.test", true},
        {L"a1.b2.c3@d4.e5", true},
        {L"o'brien!#$%&*/=?^_`{|}~-@example.test", true},
        {L"\"quoted@local\"@example.test", true},
        // The blank is no character of a quoted local part in this expression.
        {L"\"quoted local\"@example.test", false},
        {L"\"esc\\\"aped\"@example.test", true},
        {L"user@[192.168.0.1]", true},
        {L"user@[255.255.255.255]", true},
        {L"user@[192.168.0.256]", false},
        {L"user@[192.168.0]", false},
        {L"user@localhost", false},
        {L"@example.test", false},
        {L"user@", false},
        {L"user", false},
        {L"", false},
        {L" friend@example.test", false},
        {L"friend@example.test ", false},
        {L"friend@example.test\n", false},
        {L"first..last@example.test", false},
        {L".first@example.test", false},
        {L"first.@example.test", false},
        {L"user@-example.test", false},
        {L"user@example-.test", false},
        {L"user@exa-mple.test", true},
        {L"user@example..test", false},
        {L"us\u00e9r@example.test", true},
        {L"user@exampl\u00e9.test", true},
        {L"two@at@example.test", false},
        {L"user@example.test<b>", false},
    };
    for (const auto& row : rows) {
        // The comparison below prints two bools, so the trace has to say which row failed.
        SCOPED_TRACE(StringHelper::ToNarrow(row.address));
        EXPECT_EQ(Validator::Valid(row.address), row.valid);
    }
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(EmailValidatorTest, AnythingLongerThanTheServiceKeepsIsRefusedWithoutMatching) {
    // 254 characters is the longest address the service takes.
    const std::wstring domain = L"@example.test";
    // The parts before the last label take 64 + 1 + 63 + 1 + 63 + 1 = 193 characters, which leaves
    // 61 for the d's. No label is longer than 63, so the total length is what this text puts to
    // the test.
    const std::wstring longest = std::wstring(64, L'a') + L"@" + std::wstring(63, L'b') + L"." +
                                 std::wstring(63, L'c') + L"." + std::wstring(254 - 64 - 1 - 63 - 1 - 63 - 1, L'd');
    ASSERT_EQ(longest.size(), 254u);
    EXPECT_TRUE(Validator::Valid(longest));
    // The last label grows from 61 to 62 characters and is still short enough, so the total of 255
    // is what refuses it.
    EXPECT_FALSE(Validator::Valid(longest + L"e"));
    // The domain has 13 characters, so 242 letters in front of it make 255 again, this time with
    // the length in the local part.
    EXPECT_FALSE(Validator::Valid(std::wstring(255 - domain.size(), L'a') + domain));
    // A pasted megabyte: refused at once, and nothing is logged.
    EXPECT_FALSE(Validator::Valid(std::wstring(1000000, L'a') + domain));
    EXPECT_TRUE(logger_->Lines().empty());
}

}  // namespace
