// One user's flood of refused calls costs the log a line a minute for each method, and the count of the rest.

#include "CorvaneTestSupport/TestClock.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"
#include "Rpc/RefusalLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using CorvaneServiceKernel::Detail::RefusalLog;
using ::testing::ElementsAre;

// The fixture feeds refusals to a real RefusalLog and reads back what it logs. Time comes from a
// test clock that the tests move by hand, so no test waits for a real minute. The constructor body
// runs once all members exist, so the recording logger is ready when the holder gets it, and the
// destructor body takes it out again before the members go.
class RefusalLogTest : public ::testing::Test {
  protected:
    RefusalLogTest() { Logger::LoggerHolder::Instance().Set(logger_); }
    ~RefusalLogTest() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // The message is built from the method and process, so each recorded line tells which call
    // wrote it. The method name is widened character by character, which suits the plain ASCII
    // names used here.
    void Refuse(std::uint32_t uid, std::int32_t pid, const std::string& method, std::uint32_t level = 3000) {
        log_.Refused(
            uid, pid, method, level, "Ns::Refuse",
            L"Refused " + std::wstring(method.begin(), method.end()) + L" from process " + std::to_wstring(pid));
    }
    // Keeps the order of the recorded lines, so an index here is also the index into Lines(),
    // where the level and function of the same line are read.
    std::vector<std::wstring> Messages() const {
        std::vector<std::wstring> messages;
        for (const LoggerTests::RecordedLine& line : logger_->Lines()) messages.push_back(line.message);
        return messages;
    }

    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const boost::shared_ptr<CorvaneTestSupport::TestClock> clock_ = boost::make_shared<CorvaneTestSupport::TestClock>();
    // Built from clock_, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    RefusalLog log_{clock_};
};

TEST_F(RefusalLogTest, TheFirstRefusalOfAMinuteIsWrittenAtOnceAndTheRestAreOneLineWithTheirCount) {
    Refuse(65534, 10, "IRpcA::Change");
    // The process ids run through 11, 12 and 13, yet no new line appears: a new process of the
    // same user does not open a minute of its own.
    for (int call = 0; call < 500; ++call) Refuse(65534, 11 + call % 3, "IRpcA::Change");
    EXPECT_THAT(Messages(), ElementsAre(L"Refused IRpcA::Change from process 10"));

    // At 59 seconds the refusal still falls into the first minute. It raises the count from 500 to
    // 501 and makes process 20 the last one named.
    clock_->Advance(59s);
    Refuse(65534, 20, "IRpcA::Change");
    log_.WriteEnded();
    EXPECT_EQ(Messages().size(), 1u) << "the minute is not over";

    // 59 + 1 gives exactly 60 seconds, and that already counts as the end of the minute.
    clock_->Advance(1s);
    log_.WriteEnded();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1],
              L"Refused IRpcA::Change of user 65534 501 more times in the minute after its first refusal, the last "
              L"from process 20");
    EXPECT_EQ(logger_->Lines()[1].level, 3000u) << "at the level of the refusal it counts";
    EXPECT_EQ(logger_->Lines()[1].function, "Ns::Refuse");

    // The next minute starts with its first refusal written again.
    Refuse(65534, 30, "IRpcA::Change");
    EXPECT_EQ(Messages().back(), L"Refused IRpcA::Change from process 30");
}

// A value out of its bound (2000) and a caller refused (3000) are two kinds of refusal: each has its own minute.
TEST_F(RefusalLogTest, EachUserMethodAndKindOfRefusalHasAMinuteOfItsOwn) {
    // Six calls make four different combinations of user, method and level. The fifth repeats the
    // first and the sixth repeats the second, so four lines are written at once and two refusals
    // are counted. Process 41 joins the minute opened by process 40.
    Refuse(65534, 10, "IRpcA::Change");
    Refuse(1000, 40, "IRpcA::Change", 2000);
    Refuse(65534, 10, "IRpcB::Other");
    Refuse(65534, 10, "IRpcA::Change", 2000);
    Refuse(65534, 10, "IRpcA::Change");
    Refuse(1000, 41, "IRpcA::Change", 2000);
    EXPECT_THAT(Messages(),
                ElementsAre(L"Refused IRpcA::Change from process 10", L"Refused IRpcA::Change from process 40",
                            L"Refused IRpcB::Other from process 10", L"Refused IRpcA::Change from process 10"));
    // The clock has not moved, so no minute is over: passing true writes the running ones as well.
    // Two of the four have something to count, which makes 4 + 2 = 6 lines.
    log_.WriteEnded(true);
    ASSERT_EQ(Messages().size(), 6u);
    // The line of user 1000 comes before that of user 65534, although the latter was refused
    // first.
    EXPECT_EQ(
        Messages()[4],
        L"Refused IRpcA::Change of user 1000 once more in the minute after its first refusal, the last from process "
        L"41");
    EXPECT_EQ(logger_->Lines()[4].level, 2000u);
    EXPECT_EQ(Messages()[5],
              L"Refused IRpcA::Change of user 65534 once more in the minute after its first refusal, the last from "
              L"process 10");
    EXPECT_EQ(logger_->Lines()[5].level, 3000u);
}

// A minute that ends is written before the refusal that comes after it, whichever call finds it over; a minute of
// one refusal alone ends without a line.
TEST_F(RefusalLogTest, AMinuteThatIsOverIsWrittenBeforeTheNextRefusalAndAMinuteOfOneRefusalWritesNothingMore) {
    Refuse(65534, 10, "IRpcA::Change");
    Refuse(65534, 11, "IRpcA::Change");
    Refuse(1000, 40, "IRpcB::Other");
    // Nothing calls WriteEnded() here, so the next refusal itself has to find the minute over. The
    // minute of user 1000 is over too, but held one refusal and adds no line.
    clock_->Advance(61s);
    Refuse(65534, 12, "IRpcA::Change");
    EXPECT_THAT(Messages(),
                ElementsAre(L"Refused IRpcA::Change from process 10", L"Refused IRpcB::Other from process 40",
                            L"Refused IRpcA::Change of user 65534 once more in the minute after its first "
                            L"refusal, the last from process 11",
                            L"Refused IRpcA::Change from process 12"));
    // The minute opened by process 12 has nothing to count, so neither the plain call nor the one
    // with true adds to the four lines.
    clock_->Advance(61s);
    log_.WriteEnded();
    log_.WriteEnded(true);
    EXPECT_EQ(Messages().size(), 4u);
}

}  // namespace
