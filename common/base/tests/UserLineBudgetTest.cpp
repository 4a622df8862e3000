// The budget of the lines a program writes on its users' behalf: each user's minute, the refusals' minutes, the
// count lines of what was left out, and the program's own lines, which nothing leaves out.

#include "Logger/UserLineBudget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Logger::LineOwner;
using Logger::UserLineBudget;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UserLineBudgetTest : public ::testing::Test {
  protected:
    // A line of the user's, through the budget; the count lines due before it are kept in due_.
    bool Line(std::uint32_t user, std::int32_t process = 10, std::uint64_t bytes = 100,
              std::uint32_t level = Logger::LevelInfo) {
        return budget_.Admit(LineOwner{user, process}, true, level, bytes, now_, due_);
    }
    bool Refusal(std::uint32_t user, const std::string& what, std::int32_t process = 10,
                 std::uint32_t level = Logger::LevelWarning, bool budgeted = true) {
        return budget_.AdmitRefusal(LineOwner{user, process}, budgeted, what, level, L"Component", "Ns::Refuse", 100,
                                    now_, due_);
    }
    std::vector<std::wstring> Due() {
        std::vector<std::wstring> texts;
        for (const UserLineBudget::CountLine& line : due_) texts.push_back(line.text);
        return texts;
    }
    std::vector<std::wstring> TakeAll() {
        budget_.TakeEnded(now_, true, due_);
        return Due();
    }

    UserLineBudget budget_{UserLineBudget::Limits{5, 1000}};
    UserLineBudget::SteadyTime now_ = UserLineBudget::SteadyTime() + 1000h;
    std::vector<UserLineBudget::CountLine> due_;
};

// Past the lines of its minute, a user's lines are counted; the minute's end gives one line that counts them, at
// the highest level among them, and the next minute starts afresh. Other users have budgets of their own.
TEST_F(UserLineBudgetTest, AUsersLinesPastItsMinutesBudgetAreCountedInOneLineOnceTheMinuteIsOver) {
    for (int line = 0; line < 5; ++line) EXPECT_TRUE(Line(65534)) << line;
    EXPECT_FALSE(Line(65534, 11));
    EXPECT_FALSE(Line(65534, 12, 100, Logger::LevelError));
    EXPECT_FALSE(Line(65534, 13));
    EXPECT_TRUE(Line(1)) << "another user's budget is its own";

    now_ += 59s;
    EXPECT_FALSE(Line(65534, 14));
    EXPECT_THAT(Due(), IsEmpty()) << "the minute is not over";

    now_ += 1s;
    EXPECT_TRUE(Line(65534, 15)) << "a new minute";
    ASSERT_EQ(due_.size(), 1u);
    EXPECT_EQ(due_[0].text,
              L"Left out 4 lines written on behalf of user 65534 in the minute after its first, past its budget of 5 "
              L"lines and 1000 bytes a minute; the last from process 14");
    EXPECT_EQ(due_[0].level, Logger::LevelError);
    EXPECT_EQ(due_[0].owner.user, 65534u);
    EXPECT_TRUE(due_[0].component.empty()) << "the program's own component";
    EXPECT_THAT(TakeAll(), ElementsAre(due_[0].text)) << "user 1's minute left nothing out";
}

TEST_F(UserLineBudgetTest, TheBytesOfAMinuteBoundItAsTheLinesDo) {
    EXPECT_TRUE(Line(65534, 10, 600));
    EXPECT_FALSE(Line(65534, 10, 401)) << "past 1000 bytes";
    EXPECT_TRUE(Line(65534, 10, 400)) << "exactly 1000";
    EXPECT_FALSE(Line(65534, 10, 1));
    EXPECT_FALSE(Line(1, 10, 1001)) << "one line larger than the budget";
    EXPECT_THAT(TakeAll(), ElementsAre(::testing::HasSubstr(L"Left out 1 line written on behalf of user 1 "),
                                       ::testing::HasSubstr(L"Left out 2 lines written on behalf of user 65534")));
}

// The program's own lines (root's, its own user's: the logger says which) pass whatever they number, and their
// refusals are still one line a minute.
TEST_F(UserLineBudgetTest, TheProgramsOwnLinesAreNeverLeftOut) {
    for (int line = 0; line < 100; ++line)
        EXPECT_TRUE(budget_.Admit(LineOwner{0, 1}, false, Logger::LevelInfo, 100, now_, due_));
    EXPECT_TRUE(Refusal(0, "IRpcA::Change", 1, Logger::LevelWarning, false));
    EXPECT_FALSE(Refusal(0, "IRpcA::Change", 2, Logger::LevelWarning, false));
    EXPECT_THAT(TakeAll(),
                ElementsAre(L"Refused IRpcA::Change of user 0 once more in the minute after its first refusal, the "
                            L"last from process 2"));
}

TEST_F(UserLineBudgetTest, TheFirstRefusalOfAMinuteIsWrittenAndTheRestAreOneLineWithTheirCount) {
    EXPECT_TRUE(Refusal(65534, "IRpcA::Change", 10));
    for (int call = 0; call < 500; ++call) EXPECT_FALSE(Refusal(65534, "IRpcA::Change", 11 + call % 3));
    now_ += 59s;
    EXPECT_FALSE(Refusal(65534, "IRpcA::Change", 20));
    EXPECT_THAT(Due(), IsEmpty());

    now_ += 1s;
    EXPECT_TRUE(Refusal(65534, "IRpcA::Change", 30)) << "the next minute starts with its first refusal written";
    ASSERT_EQ(due_.size(), 1u);
    EXPECT_EQ(due_[0].text,
              L"Refused IRpcA::Change of user 65534 501 more times in the minute after its first refusal, the last "
              L"from process 20");
    EXPECT_EQ(due_[0].level, Logger::LevelWarning) << "at the level of the refusal it counts";
    EXPECT_EQ(due_[0].function, "Ns::Refuse");
    EXPECT_EQ(due_[0].component, L"Component");
}

// Each user, what was refused and level (a value out of its bound at 2000, a caller refused at 3000) has a minute of
// its own; a minute of one refusal alone ends without a line.
TEST_F(UserLineBudgetTest, EachUserWhatAndLevelOfRefusalHasAMinuteOfItsOwn) {
    EXPECT_TRUE(Refusal(65534, "IRpcA::Change"));
    EXPECT_TRUE(Refusal(1000, "IRpcA::Change", 40, Logger::LevelInfo));
    EXPECT_TRUE(Refusal(65534, "IRpcB::Other"));
    EXPECT_TRUE(Refusal(65534, "IRpcA::Change", 10, Logger::LevelInfo));
    EXPECT_FALSE(Refusal(65534, "IRpcA::Change"));
    EXPECT_FALSE(Refusal(1000, "IRpcA::Change", 41, Logger::LevelInfo));
    EXPECT_THAT(TakeAll(), ElementsAre(L"Refused IRpcA::Change of user 1000 once more in the minute after its first "
                                       L"refusal, the last from process 41",
                                       L"Refused IRpcA::Change of user 65534 once more in the minute after its first "
                                       L"refusal, the last from process 10"));
}

// A refusal is one of the user's lines: past the budget even a first refusal is left out (and counted there), and it
// opens no minute of its own, so none of its repeats is counted twice.
TEST_F(UserLineBudgetTest, ARefusalPastTheUsersBudgetIsCountedAmongItsLinesLeftOut) {
    for (int line = 0; line < 5; ++line) EXPECT_TRUE(Line(65534));
    EXPECT_FALSE(Refusal(65534, "IRpcA::Change"));
    EXPECT_FALSE(Refusal(65534, "IRpcA::Change"));
    EXPECT_THAT(TakeAll(), ElementsAre(::testing::HasSubstr(L"Left out 2 lines written on behalf of user 65534")));
}

}  // namespace
