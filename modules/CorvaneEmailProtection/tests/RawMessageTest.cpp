// The top-level header as the module reads it from a body before any modelling.

#include "RawMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace EmailProtectionTests {
namespace {

// The header is the expected result: it keeps the line end of its last field and leaves out the
// empty line.
struct HeaderCase {
    const char* name;
    std::string message;
    std::string header;
};

TEST(RawMessageTest, TheHeaderEndsAtTheFirstEmptyLineOfEitherLineEnd) {
    // In the last case the first CR LF is kept as the header and the second is the empty line that
    // ends it. In the one before, the input stops right after a feed, so there is no next byte to
    // look at.
    const HeaderCase cases[] = {
        {"CR LF", "From: a@b.example\r\nSubject: s\r\n\r\nbody\r\n\r\nmore", "From: a@b.example\r\nSubject: s\r\n"},
        {"bare LF", "From: a@b.example\nSubject: s\n\nbody\n", "From: a@b.example\nSubject: s\n"},
        {"a lone CR is no empty line", "A: 1\n\rB: 2\n\nbody", "A: 1\n\rB: 2\n"},
        {"no empty line: all of it", "From: a@b.example\r\nSubject: s\r\n", "From: a@b.example\r\nSubject: s\r\n"},
        {"the feed is the last byte", "A: 1\n", "A: 1\n"},
        {"an empty line first", "\r\n\r\nbody", "\r\n"},
    };
    for (const HeaderCase& test : cases) {
        BdpMessageBody body{};
        body.type = BdpMessageBody::Buffer;
        // The body only borrows the bytes; the cast is needed because its data pointer is not
        // const.
        body.data = const_cast<char*>(test.message.data());
        body.size = test.message.size();
        EXPECT_EQ(CorvaneEmailProtection::RawMessage::ReadHeader(body), test.header) << test.name;
    }
}

}  // namespace
}  // namespace EmailProtectionTests
