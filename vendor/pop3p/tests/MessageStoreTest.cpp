// The message store's room made from the server's octet count and its copy of a callback's file: the budget counts
// every byte it holds, a count that lies costs neither content nor budget, and the content is always the bytes given.

#include "MemoryBudget.h"
#include "MessageStore.h"
#include "Retrieval.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

boost::filesystem::path Folder() {
    const boost::filesystem::path folder = boost::filesystem::path(std::getenv("CORVANE_TEST_RUN_ROOT")) / "store";
    boost::filesystem::create_directories(folder);
    return folder;
}

std::string Content(std::size_t size) {
    std::string content;
    for (std::size_t i = 0; i < size; ++i) content += static_cast<char>('a' + i % 26);
    return content;
}

std::string Kept(const Pop3Proxy::MessageStore& store) {
    std::string kept;
    EXPECT_TRUE(store.ReadAt(0, store.Size(), [&](const char* data, std::size_t size) { kept.append(data, size); }));
    return kept;
}

// Appended in pieces of 1,000 bytes, as a session does while it reads.
void AppendInPieces(Pop3Proxy::MessageStore& store, const std::string& content) {
    for (std::size_t at = 0; at < content.size(); at += 1000)
        ASSERT_TRUE(store.Append(content.data() + at, std::min<std::size_t>(1000, content.size() - at)));
}

TEST(Pop3ProxyMessageStore, TheOctetCountIsAHintThatNeverCostsContentOrBudget) {
    constexpr std::uint64_t Limit = 100000;
    struct Case {
        const char* name;
        std::uint64_t octets;
        std::size_t size;
    };
    // Honest (with the stuffed dots counted), far above, above the limit, below, no count.
    const std::vector<Case> cases = {
        {"honest", 50100, 50000}, {"above", 90000, 10000}, {"over the limit", 1ull << 40, 50000},
        {"below", 1000, 50000},   {"none", 0, 50000},      {"past the limit", 200000, 150000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pop3Proxy::MemoryBudget budget(1 << 20);
        {
            Pop3Proxy::MessageStore store(budget, Limit, Folder());
            store.Expect(c.octets);
            EXPECT_LE(budget.Used(), Limit);
            const std::string content = Content(c.size);
            AppendInPieces(store, content);
            store.Trim();
            EXPECT_EQ(Kept(store), content);
            EXPECT_EQ(store.InFile(), c.size > Limit);
            if (!store.InFile()) {
                // Counted whole, and what the count reserved beyond a little slack went back.
                EXPECT_GE(budget.Used(), c.size);
                EXPECT_LE(budget.Used(), c.size + 4096 + c.size / 16);
            } else {
                EXPECT_EQ(budget.Used(), 0u);
            }
        }
        EXPECT_EQ(budget.Used(), 0u);
    }
}

TEST(Pop3ProxyMessageStore, AnHonestCountMakesRoomOnceSoTheMessageIsNeverMoved) {
    Pop3Proxy::MemoryBudget budget(1 << 20);
    Pop3Proxy::MessageStore store(budget, 1 << 20, Folder());
    store.Expect(65536 + 100);
    const char* const room = store.Memory().data();
    AppendInPieces(store, Content(65536));
    EXPECT_EQ(store.Memory().data(), room);
    store.Trim();
    EXPECT_EQ(store.Memory().data(), room);
    EXPECT_EQ(budget.Used(), 65536u + 100);
}

TEST(Pop3ProxyMessageStore, ACountTheBudgetCannotHoldReservesNothing) {
    Pop3Proxy::MemoryBudget budget(60000);
    Pop3Proxy::MessageStore first(budget, 100000, Folder());
    first.Expect(50000);
    EXPECT_EQ(budget.Used(), 50000u);
    // The second message gets no room beforehand and spills as soon as the budget is spent, as before.
    Pop3Proxy::MessageStore second(budget, 100000, Folder());
    second.Expect(50000);
    EXPECT_EQ(budget.Used(), 50000u);
    const std::string content = Content(20000);
    AppendInPieces(second, content);
    EXPECT_TRUE(second.InFile());
    EXPECT_EQ(Kept(second), content);
    // The room the first one reserved is its own: it fills it without asking the budget again.
    AppendInPieces(first, Content(50000));
    EXPECT_FALSE(first.InFile());
    EXPECT_EQ(budget.Used(), 50000u);
}

TEST(Pop3ProxyMessageStore, ACopyOfAFileIsExactAtEverySizeAndInMemoryWithoutSlack) {
    constexpr std::uint64_t Limit = 200000;
    const std::vector<std::size_t> sizes = {0, 1, 2, 65535, 65536, 65537, 150001, 200000, 200001, 300000};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const boost::filesystem::path file = Folder() / "callback.eml";
        const std::string content = Content(size) + (size >= 2 ? "\r\n" : "");
        {
            std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
            out << content;
        }
        Pop3Proxy::MemoryBudget budget(1 << 20);
        Pop3Proxy::MessageStore store(budget, Limit, Folder());
        AppendInPieces(store, "what the server sent\r\n");
        ASSERT_TRUE(store.ReplaceWithCopyOf(file));
        boost::filesystem::remove(file);
        EXPECT_EQ(store.Size(), content.size());
        EXPECT_EQ(Kept(store), content);
        EXPECT_EQ(store.EndsWithCrlf(), size >= 2);
        EXPECT_EQ(store.InFile(), content.size() > Limit);
        if (!store.InFile()) {
            EXPECT_EQ(budget.Used(), content.size());
            // Read into room made from the file's size, not grown by doubling.
            EXPECT_LE(store.Memory().capacity(), std::max<std::size_t>(content.size(), 15));
        }
    }
}

TEST(Pop3ProxyMessageStore, AFileThatCannotBeReadLeavesTheMessageAsItWas) {
    Pop3Proxy::MemoryBudget budget(1 << 20);
    Pop3Proxy::MessageStore store(budget, 1 << 20, Folder());
    AppendInPieces(store, "kept\r\n");
    EXPECT_FALSE(store.ReplaceWithCopyOf(Folder() / "missing.eml"));
    // A folder opens but cannot be read.
    EXPECT_FALSE(store.ReplaceWithCopyOf(Folder()));
    EXPECT_EQ(Kept(store), "kept\r\n");
    EXPECT_EQ(budget.Used(), 6u);
}

TEST(Pop3ProxyMessageStore, TheOctetCountOfAStatusLine) {
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"+OK 120 octets\r\n", 120},
        {"+OK 120\r\n", 120},
        {"+OK  7\n", 7},
        {"+OK message follows\r\n", 0},
        {"+OK120\r\n", 0},
        {"+OK 12x\r\n", 0},
        {"+OK 18446744073709551616\r\n", 0},
        {"+OK 999999999999999999\r\n", 999999999999999999ull},
    };
    for (const auto& c : cases) EXPECT_EQ(Pop3Proxy::Retrieval::OctetCount(c.first), c.second) << c.first;
}

}  // namespace
