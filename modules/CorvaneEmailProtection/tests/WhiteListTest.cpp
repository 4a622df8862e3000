// The safe list over a database of its own.

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "OptionsImpl.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"
#include "WhiteListImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>

#include <functional>
#include <string>

namespace EmailProtectionTests {
namespace {

using CorvaneEmailProtection::IWhiteListElement;
using CorvaneEmailProtection::Detail::SignalsImpl;
using CorvaneEmailProtection::Detail::WhiteListImpl;

class WhiteListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
        Logger::LoggerHolder::Instance().Set(logger_);
        session_ = boost::make_shared<sqlitepp::session>((folder_.Path() / "EmailProtection.db").string());
        signals_ = DllHelper::Create<SignalsImpl>();
        list_ = DllHelper::Create<WhiteListImpl>(session_, signals_, nullptr);
        connections_.emplace_back(signals_->WhiteListElementAdded([this](std::uint64_t id) { added_.push_back(id); }));
        connections_.emplace_back(signals_->WhiteListElementsRemoved(
            [this](const std::vector<std::uint64_t>& ids) { removed_.push_back(ids); }));
        connections_.emplace_back(
            signals_->WhiteListElementUpdated([this](std::uint64_t id) { updated_.push_back(id); }));
        connections_.emplace_back(signals_->WhiteListCleared([this] { ++cleared_; }));
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

    boost::intrusive_ptr<IWhiteListElement> Element(const std::wstring& email, const std::wstring& description = L"") {
        const auto element = list_->CreateElement();
        element->Email(email);
        element->Description(description);
        return element;
    }
    std::uint64_t Add(const std::wstring& email) {
        const auto element = Element(email);
        list_->Add(element);
        return element->Id();
    }
    bool Exists(const std::wstring& email) { return list_->Exists(Element(email)); }
    bool LogMentions(const std::wstring& text) const {
        for (const auto& line : logger_->Lines())
            if (line.message.find(text) != std::wstring::npos) return true;
        return false;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::shared_ptr<sqlitepp::session> session_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::intrusive_ptr<WhiteListImpl> list_;
    std::vector<boost::signals2::scoped_connection> connections_;
    std::vector<std::uint64_t> added_;
    std::vector<std::vector<std::uint64_t>> removed_;
    std::vector<std::uint64_t> updated_;
    int cleared_ = 0;
};

TEST_F(WhiteListTest, AddressesAreCaseSensitiveAndAddedOnceWithoutLoggingThem) {
    const std::uint64_t first = Add(L"friend@example.test");
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(Exists(L"friend@example.test"));
    EXPECT_FALSE(Exists(L"Friend@example.test"));
    EXPECT_FALSE(Exists(L""));

    const auto again = Element(L"friend@example.test");
    list_->Add(again);
    EXPECT_EQ(again->Id(), 0u);
    const std::uint64_t other = Add(L"Friend@example.test");
    EXPECT_EQ(added_, (std::vector<std::uint64_t>{first, other}));
    EXPECT_EQ(list_->TotalCount(), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Email already in white list"), 1u);

    list_->Update(Element(L"changed@example.test"));
    EXPECT_FALSE(LogMentions(L"example.test"));
}

// Exists runs for every message: one statement stays prepared between calls, it sees every change made since,
// and it never keeps the database's read lock once it has answered.
TEST_F(WhiteListTest, ExistsKeepsOneStatementThatHoldsNoLockBetweenCalls) {
    const std::uint64_t id = Add(L"friend@example.test");
    sqlitepp::session writer((folder_.Path() / "EmailProtection.db").string());
    writer.busy_timeout(0);
    for (const auto& [email, expected] : std::vector<std::pair<std::wstring, bool>>{
             {L"friend@example.test", true}, {L"other@example.test", false}, {L"friend@example.test", true}}) {
        EXPECT_EQ(Exists(email), expected) << StringHelper::ToNarrow(email);
        sqlite3_stmt* const kept = sqlite3_next_stmt(session_->handle(), nullptr);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(sqlite3_next_stmt(session_->handle(), kept), nullptr);
        EXPECT_FALSE(sqlite3_stmt_busy(kept));
        // Another connection may write at once (a read left open would make it busy).
        writer.exec("UPDATE white_list SET description='seen' WHERE id=" + std::to_string(id));
    }
    list_->Remove({id});
    EXPECT_FALSE(Exists(L"friend@example.test"));

    // Once the session's owner detaches the list, no statement is left on the session, and Exists still answers.
    list_->DetachSession();
    EXPECT_EQ(sqlite3_next_stmt(session_->handle(), nullptr), nullptr);
    Add(L"friend@example.test");
    EXPECT_TRUE(Exists(L"friend@example.test"));
    EXPECT_EQ(sqlite3_next_stmt(session_->handle(), nullptr), nullptr);
}

TEST_F(WhiteListTest, RemoveReportsTheElementsItRemovedOnce) {
    const std::uint64_t id = Add(L"a@example.test");
    const std::uint64_t kept = Add(L"b@example.test");
    list_->Remove({});
    list_->Remove({999, 18446744073709551615ull});
    EXPECT_TRUE(removed_.empty()) << "nothing removed, nothing announced";
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Remove elements count = 0"), 1u);

    list_->Remove({id, 999, id});
    ASSERT_EQ(removed_.size(), 1u);
    EXPECT_EQ(removed_[0], (std::vector<std::uint64_t>{id}));
    EXPECT_EQ(list_->TotalCount(), 1u);
    EXPECT_TRUE(list_->Query(kept));
}

// A user's removal takes that user's own elements alone, and the check before it finds another's among a list at the
// bound with one statement, so neither takes longer for a long list.
TEST_F(WhiteListTest, AUsersRemovalTakesOnlyItsOwnElementsAndTheCheckSeesAnothersAmongMany) {
    const auto listed = [&](const std::wstring& email, std::uint32_t owner) {
        const auto element = Element(email);
        element->Owner(owner);
        list_->Add(element);
        return element->Id();
    };
    const std::uint64_t roots = listed(L"root@example.test", 0);
    const std::uint64_t own = listed(L"own@example.test", 65534);
    session_->exec("INSERT INTO white_list (email, description, owner) VALUES('old@example.test', '', NULL)");
    const std::uint64_t old = own + 1;
    std::vector<std::uint64_t> many;
    for (std::uint64_t id = 1000; id < 101000; ++id) many.push_back(id);
    many.push_back(own);
    EXPECT_FALSE(list_->ListedByOthers(many, 65534));
    EXPECT_FALSE(list_->ListedByOthers({}, 65534));
    many.push_back(old);
    EXPECT_TRUE(list_->ListedByOthers(many, 65534)) << "an element from before owners is root's";
    EXPECT_FALSE(list_->ListedByOthers({roots, old}, 0));
    EXPECT_TRUE(list_->ListedByOthers({roots}, 65534));

    many.push_back(roots);
    list_->RemoveOwn(many, 65534);
    ASSERT_EQ(removed_.size(), 1u);
    EXPECT_EQ(removed_[0], std::vector<std::uint64_t>{own});
    EXPECT_TRUE(list_->Query(roots));
    EXPECT_TRUE(list_->Query(old));
    list_->RemoveOwn({roots, old}, 65534);
    EXPECT_EQ(removed_.size(), 1u);
    list_->RemoveOwn({roots, old}, 0);
    ASSERT_EQ(removed_.size(), 2u);
    EXPECT_EQ(removed_[1], (std::vector<std::uint64_t>{roots, old}));
}

TEST_F(WhiteListTest, UpdateAndQueryById) {
    const std::uint64_t id = Add(L"a@example.test");
    const auto changed = Element(L"b@example.test", L"work");
    changed->Id(id);
    list_->Update(changed);
    const auto read = list_->Query(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Email(), L"b@example.test");
    EXPECT_EQ(read->Description(), L"work");
    EXPECT_EQ(read->Id(), id);

    // An unknown id changes nothing and is still announced.
    const auto unknown = Element(L"c@example.test");
    unknown->Id(4242);
    list_->Update(unknown);
    EXPECT_EQ(updated_, (std::vector<std::uint64_t>{id, 4242}));
    EXPECT_FALSE(list_->Query(4242));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"White list element with id = 4242 not found"), 1u);
    EXPECT_EQ(list_->TotalCount(), 1u);
}

TEST_F(WhiteListTest, PagesFollowIdOrderAndCarry64BitIds) {
    // Rows stored out of id order, one beyond 32 bits.
    session_->exec("INSERT INTO white_list(id, email, description) VALUES(5000000000, 'big@example.test', '')");
    session_->exec("INSERT INTO white_list(id, email, description) VALUES(7, 'seven@example.test', '')");
    session_->exec("INSERT INTO white_list(id, email, description) VALUES(3, 'three@example.test', '')");
    std::vector<boost::intrusive_ptr<IWhiteListElement>> elements;
    list_->Query(0, 2, elements);
    list_->Query(2, 2, elements);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0]->Id(), 3u);
    EXPECT_EQ(elements[1]->Id(), 7u);
    EXPECT_EQ(elements[2]->Id(), 5000000000u);
    EXPECT_EQ(elements[2]->Email(), L"big@example.test");
    EXPECT_TRUE(list_->Query(5000000000u));

    const std::uint64_t next = Add(L"next@example.test");
    EXPECT_EQ(next, 5000000001u);
}

// Each element keeps the user who listed it: Add stores it, the pages and the lookup give it, Update leaves it. A
// list made before owners were kept gets the column at its next open, and its rows read as root's.
TEST_F(WhiteListTest, OwnersAreStoredByAddKeptByUpdateAndOlderListsReadAsRoots) {
    const auto element = Element(L"mine@example.test");
    element->Owner(65534);
    list_->Add(element);
    ASSERT_TRUE(list_->Query(element->Id()));
    EXPECT_EQ(list_->Query(element->Id())->Owner(), 65534u);
    const auto changed = Element(L"changed@example.test");
    changed->Id(element->Id());
    list_->Update(changed);
    std::vector<boost::intrusive_ptr<IWhiteListElement>> elements;
    list_->Query(0, 10, elements);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->Email(), L"changed@example.test");
    EXPECT_EQ(elements[0]->Owner(), 65534u);

    const auto older = boost::make_shared<sqlitepp::session>((folder_.Path() / "Older.db").string());
    older->exec("CREATE TABLE white_list(id INTEGER PRIMARY KEY, email TEXT NOT NULL, description TEXT)");
    older->exec("INSERT INTO white_list VALUES(4, 'old@example.test', 'from before')");
    const auto list = DllHelper::Create<WhiteListImpl>(older, signals_, nullptr);
    ASSERT_TRUE(list->Query(4));
    EXPECT_EQ(list->Query(4)->Owner(), 0u);
    EXPECT_EQ(list->Query(4)->Description(), L"from before");
    const auto added = list->CreateElement();
    added->Email(L"new@example.test");
    added->Owner(1000);
    list->Add(added);
    ASSERT_TRUE(list->Query(added->Id()));
    EXPECT_EQ(list->Query(added->Id())->Owner(), 1000u);
    // Opened again, the column is there already and nothing is lost.
    const auto again = DllHelper::Create<WhiteListImpl>(older, signals_, nullptr);
    EXPECT_EQ(again->TotalCount(), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);
}

// A sender's id names that sender only, ever: the newest one's, removed, is not given to the next, in a new list as
// in one made before ids were given once (moved forward at its next open).
TEST_F(WhiteListTest, ARemovedSendersIdIsNeverGivenAgain) {
    const auto older = boost::make_shared<sqlitepp::session>((folder_.Path() / "Older.db").string());
    older->exec(
        "CREATE TABLE white_list(id INTEGER PRIMARY KEY, email TEXT NOT NULL, description TEXT, owner INTEGER)");
    older->exec("INSERT INTO white_list VALUES(4, 'old@example.test', 'from before', 0)");
    for (const auto& list : {list_, DllHelper::Create<WhiteListImpl>(older, signals_, nullptr)}) {
        const auto first = list->CreateElement();
        first->Email(L"first@example.test");
        list->Add(first);
        list->Remove({first->Id()});
        const auto next = list->CreateElement();
        next->Email(L"next@example.test");
        list->Add(next);
        EXPECT_GT(next->Id(), first->Id());
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);
}

// A list made before ids were given once that cannot be moved forward (a constraint the move would lose) stays
// closed: its senders are not read on the old table, and a change is refused with why; the file keeps its rows.
TEST_F(WhiteListTest, AListThatCannotBeBroughtUpToDateStaysClosedAndRefusesEveryChange) {
    const auto older = boost::make_shared<sqlitepp::session>((folder_.Path() / "Older.db").string());
    older->exec(
        "CREATE TABLE white_list(id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, description TEXT, owner "
        "INTEGER)");
    older->exec("INSERT INTO white_list VALUES(4, 'old@example.test', 'from before', 0)");
    const auto list = DllHelper::Create<WhiteListImpl>(older, signals_, nullptr);
    EXPECT_EQ(list->TotalCount(), 0u);
    EXPECT_FALSE(list->Query(4));
    const auto added = list->CreateElement();
    added->Email(L"new@example.test");
    try {
        list->Add(added);
        ADD_FAILURE() << "an addition to a list kept closed was taken";
    } catch (const std::exception& refused) {
        EXPECT_EQ(std::string(refused.what())
                      .rfind("the safe list could not be stored: the safe list could not be "
                             "brought up to date (",
                             0),
                  0u)
            << refused.what();
    }
    sqlitepp::statement rows(*older);
    std::int64_t count = 0;
    rows << "SELECT COUNT(*) FROM white_list", sqlitepp::into(count);
    rows.exec();
    EXPECT_EQ(count, 1);
}

TEST_F(WhiteListTest, ClearAnnouncesEvenWhenEmpty) {
    list_->Clear();
    Add(L"a@example.test");
    list_->Clear();
    EXPECT_EQ(cleared_, 2);
    EXPECT_EQ(list_->TotalCount(), 0u);
}

// Without a session the reads answer their defaults, and a change is thrown rather than taken for made.
TEST_F(WhiteListTest, WithoutASessionEveryReadAnswersItsDefaultAndEveryChangeThrows) {
    session_.reset();
    EXPECT_FALSE(Exists(L"a@example.test"));
    EXPECT_EQ(list_->TotalCount(), 0u);
    EXPECT_FALSE(list_->Query(1));
    std::vector<boost::intrusive_ptr<IWhiteListElement>> elements;
    list_->Query(0, 10, elements);
    EXPECT_TRUE(elements.empty());
    const std::function<void()> changes[] = {[&] { Add(L"a@example.test"); }, [&] { list_->Remove({1}); },
                                             [&] { list_->RemoveOwn({1}, 0); }, [&] { list_->Clear(); }};
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "a change without a store was taken for made";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("e-mail protection's store is not open"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_FALSE(list_->ListedByOthers({1}, 0));
    EXPECT_TRUE(added_.empty());
    EXPECT_TRUE(removed_.empty());
    EXPECT_EQ(cleared_, 0);
}

// With the store's disk full, every change is thrown with the full disk, the list stays as it was and nothing is
// announced. Root-only: the store lies on a small file system of the test's own.
TEST_F(WhiteListTest, OnAFullDiskEveryChangeIsThrownWithItsReasonAndAnnouncedNowhere) {
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 256 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        session_ = boost::make_shared<sqlitepp::session>((root / "EmailProtection.db").string());
        list_ = DllHelper::Create<WhiteListImpl>(session_, signals_, nullptr);
        const std::uint64_t kept = Add(L"kept@example.test");
        added_.clear();
        CorvaneTestSupport::SmallFileSystem::Fill(root / "filler");
        const std::string full = ": the service's data disk is full";
        CorvaneTestSupport::ExpectEachRefused({
            {"add", [&] { Add(L"new@example.test"); }, "the safe list could not be stored" + full},
            {"update",
             [&] {
                 const auto element = list_->Query(kept);
                 element->Description(L"changed");
                 list_->Update(element);
             },
             "the safe list could not be stored" + full},
            {"remove", [&] { list_->Remove({kept}); }, "the senders could not be removed from the safe list" + full},
            {"clear", [&] { list_->Clear(); }, "the safe list could not be cleared" + full},
        });
        EXPECT_TRUE(added_.empty());
        EXPECT_TRUE(updated_.empty());
        EXPECT_TRUE(removed_.empty());
        EXPECT_EQ(cleared_, 0);
        EXPECT_EQ(list_->TotalCount(), 1u);
        EXPECT_EQ(list_->Query(kept)->Description(), L"");
        list_->DetachSession();
        list_.reset();
        session_.reset();
    });
}

}  // namespace
}  // namespace EmailProtectionTests
