// The records between the library and its scanning workers: what a worker sends with one call arrives as few
// records, and the library takes them one message at a time in their order. A worker parses hostile content, so
// a record it sends is read as untrusted: one that does not read whole is a failure, never a partial message.

#include "Channel.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace ScanEngineTests {
namespace {

using namespace ScanEngine::Channel;

class ScanEngineChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int pair[2];
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair));
        library_.Reset(pair[0]);
        worker_.Reset(pair[1]);
        ASSERT_TRUE(SetReceiveTimeout(library_.Get(), 20));
    }

    // Every message the inbox hands out until it waits in vain, as (kind, first number); a failure ends the list.
    std::vector<std::string> Drain(Inbox& inbox) {
        std::vector<std::string> seen;
        for (;;) {
            Message message;
            const Receiving received = inbox.Next(library_.Get(), message);
            if (received == Receiving::TimedOut) return seen;
            if (received != Receiving::Received) {
                seen.push_back("failed");
                return seen;
            }
            Reader reader(message.bytes);
            const std::int64_t number = reader.Number();
            seen.push_back(std::to_string(static_cast<int>(reader.MessageKind())) + ":" + std::to_string(number));
        }
    }

    void SendRaw(const std::string& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(worker_.Get(), bytes.data(), bytes.size(), 0));
    }

    ScanEngine::UniqueFd library_;
    ScanEngine::UniqueFd worker_;
};

std::string Numbered(Kind kind, std::int64_t number, std::size_t padding = 0) {
    Writer message(kind);
    message.Number(number).Text(std::string(padding, 'p'), padding);
    return message.Bytes();
}

std::string Tag(Kind kind, std::int64_t number) {
    return std::to_string(static_cast<int>(kind)) + ":" + std::to_string(number);
}

TEST_F(ScanEngineChannelTest, MessagesSentTogetherArriveInOrderAsFewRecords) {
    struct Case {
        const char* name;
        std::vector<std::size_t> paddings;  // one message each
        std::size_t records;
    };
    const Case cases[] = {
        {"one message goes as it is", {0}, 1},
        {"small ones share a record", {0, 10, 100, 0}, 1},
        {"what does not fit starts the next record", {MaxMessage / 2, MaxMessage / 2, 0}, 2},
        {"a message of a whole record goes alone", {0, MaxMessage - 64, 0}, 3},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        std::vector<std::string> messages;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < sample.paddings.size(); ++i) {
            const Kind kind = i + 1 == sample.paddings.size() ? Kind::Done : Kind::Log;
            messages.push_back(Numbered(kind, static_cast<std::int64_t>(i), sample.paddings[i]));
            expected.push_back(Tag(kind, static_cast<std::int64_t>(i)));
        }
        ASSERT_TRUE(SendAll(worker_.Get(), messages));
        Inbox inbox;
        EXPECT_EQ(expected, Drain(inbox));

        ASSERT_TRUE(SendAll(worker_.Get(), messages));
        std::size_t records = 0;
        std::string record(MaxMessage, '\0');
        while (::recv(library_.Get(), record.data(), record.size(), MSG_DONTWAIT) > 0) ++records;
        EXPECT_EQ(sample.records, records);
    }
}

TEST_F(ScanEngineChannelTest, BundleThatDoesNotReadWholeFails) {
    const std::string inspect = Numbered(Kind::Inspect, 7);
    const auto bundle = [](const std::vector<std::string>& parts) {
        Writer writer(Kind::Bundle);
        for (const std::string& part : parts) writer.Text(part, MaxMessage);
        return writer.Bytes();
    };
    const std::string whole = bundle({inspect, Numbered(Kind::Done, 8)});
    struct Case {
        const char* name;
        std::string record;
    };
    const Case cases[] = {
        {"cut in its last message", whole.substr(0, whole.size() - 3)},
        {"cut in a length", whole.substr(0, 8 + 4)},
        {"holding nothing", Writer(Kind::Bundle).Bytes()},
        {"a part too short for a kind", bundle({inspect, std::string(3, 'x')})},
        {"a bundle in a bundle", bundle({inspect, bundle({inspect})})},
        {"a length past the end",
         [&] {
             std::string record = whole;
             record[8] = '\x7f';
             return record;
         }()},
        {"a negative length",
         [&] {
             std::string record = whole;
             record[15] = '\xff';
             return record;
         }()},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        SendRaw(sample.record);
        Inbox inbox;
        EXPECT_EQ(std::vector<std::string>{"failed"}, Drain(inbox));
    }
    // After a failure the inbox holds nothing of the broken record.
    Inbox inbox;
    SendRaw(whole.substr(0, whole.size() - 1));
    EXPECT_EQ(std::vector<std::string>{"failed"}, Drain(inbox));
    SendRaw(whole);
    EXPECT_EQ((std::vector<std::string>{Tag(Kind::Inspect, 7), Tag(Kind::Done, 8)}), Drain(inbox));
}

// Bytes a worker could send after libclamav went wrong: whatever they are, a bundle either reads whole (every
// message kept as sent) or fails, the inbox never hands out a message that was not in it, and a record that is not
// a bundle comes out as it is (its reader judges it).
TEST_F(ScanEngineChannelTest, MutatedBundlesReadWholeOrFail) {
    Writer writer(Kind::Bundle);
    for (int i = 0; i < 6; ++i) writer.Text(Numbered(Kind::Log, i, static_cast<std::size_t>(i * 7)), MaxMessage);
    const std::string valid = writer.Bytes();
    // Every round ends in a wait in vain.
    ASSERT_TRUE(SetReceiveTimeout(library_.Get(), 1));
    std::mt19937 random(20261219);
    for (int round = 0; round < 2000; ++round) {
        std::string record = valid;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            switch (random() % 3) {
                case 0:
                    record[random() % record.size()] = static_cast<char>(random());
                    break;
                case 1:
                    record.resize(random() % record.size() + 1);
                    break;
                default:
                    record.insert(random() % record.size(), 1, static_cast<char>(random()));
            }
        }
        const bool bundle = record.size() >= sizeof(std::int64_t) && Reader(record).MessageKind() == Kind::Bundle;
        SendRaw(record);
        Inbox inbox;
        std::vector<std::string> got;
        for (;;) {
            Message message;
            const Receiving received = inbox.Next(library_.Get(), message);
            if (received != Receiving::Received) {
                EXPECT_NE(Receiving::Ended, received);
                break;
            }
            got.push_back(message.bytes);
        }
        if (!bundle) {
            EXPECT_EQ(std::vector<std::string>{record}, got);
            continue;
        }
        for (const std::string& message : got) {
            EXPECT_GE(message.size(), sizeof(std::int64_t));
            EXPECT_NE(Kind::Bundle, Reader(message).MessageKind());
            EXPECT_NE(std::string::npos, record.find(message)) << "a message that was not sent";
        }
    }
}

}  // namespace
}  // namespace ScanEngineTests
