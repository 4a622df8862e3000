// The factory over the proxy's three kinds of body: buffer, file by path and open file.

#include "FileSystemHelper/Descriptor.h"
#include "MessageFactory.h"
#include "MessageFromBuffer.h"
#include "MessageFromFile.h"
#include "MessageTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <string>

#include <fcntl.h>

namespace EmailProtectionTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneEmailProtection::BdpMessageBody;
using CorvaneEmailProtection::MessageFactory;

class MessageFactoryTest : public MessageTest {
  protected:
    // A parsable text message of exactly this many bytes.
    fs::path MessageOfSize(const std::string& name, std::uint64_t size) {
        const fs::path path = folder_.Path() / name;
        const std::string header = "From: a@b.example\r\nSubject: big\r\nContent-Type: text/plain\r\n\r\n";
        std::ofstream out(path.string(), std::ios::binary);
        out << header;
        const std::string line = std::string(78, 'a') + "\r\n";
        std::uint64_t left = size - header.size();
        for (; left >= line.size(); left -= line.size()) out << line;
        out << std::string(left, 'b');
        return path;
    }
    BdpMessageBody FileBody(const fs::path& path) {
        path16_ = StringHelper::ToUtf16(StringHelper::ToWide(path.string()));
        return BdpMessageBody{BdpMessageBody::File, 0, path16_.data()};
    }
    std::u16string path16_;
};

TEST_F(MessageFactoryTest, AFileUpToTheLimitIsParsedInMemoryAndALargerOneStaysInItsFile) {
    const fs::path atLimit = MessageOfSize("limit.eml", MessageFactory::InMemoryLimit);
    ASSERT_EQ(fs::file_size(atLimit), MessageFactory::InMemoryLimit);
    BdpMessageBody body = FileBody(atLimit);
    const auto inMemory = MessageFactory::CreateMessage(&body);
    EXPECT_TRUE(dynamic_cast<CorvaneEmailProtection::MessageFromBuffer*>(inMemory.get()));

    const fs::path above = MessageOfSize("above.eml", MessageFactory::InMemoryLimit + 1);
    body = FileBody(above);
    const auto inFile = MessageFactory::CreateMessage(&body);
    EXPECT_TRUE(dynamic_cast<CorvaneEmailProtection::MessageFromFile*>(inFile.get()));
    EXPECT_EQ(inFile->GetSenderAddress(), "a@b.example");
}

TEST_F(MessageFactoryTest, ABufferIsParsedInMemoryAndOtherTypesGiveNothing) {
    const std::string text = Crlf("From: a@b.example\nContent-Type: text/plain\n\nhello\n");
    BdpMessageBody buffer{BdpMessageBody::Buffer, text.size(), const_cast<char*>(text.data())};
    const auto message = MessageFactory::CreateMessage(&buffer);
    EXPECT_TRUE(dynamic_cast<CorvaneEmailProtection::MessageFromBuffer*>(message.get()));
    logger_->Clear();
    for (std::uint32_t type : {0u, 4u}) {
        BdpMessageBody other{type, text.size(), const_cast<char*>(text.data())};
        EXPECT_FALSE(MessageFactory::CreateMessage(&other)) << type;
    }
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(MessageFactoryTest, AnOpenFileIsReadThroughItsDescriptorNotThroughItsPathAgain) {
    const fs::path path = folder_.Path() / "proxy.eml";
    CorvaneTestSupport::WriteFile(path, Crlf("From: first@a.example\nContent-Type: text/plain\n\nfirst\n"));
    const FileSystemHelper::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Another file takes the path once the proxy has opened the first.
    CorvaneTestSupport::WriteFile(folder_.Path() / "other.eml",
                                  Crlf("From: other@b.example\nContent-Type: text/plain\n\nother\n"));
    fs::rename(folder_.Path() / "other.eml", path);
    BdpMessageBody body{BdpMessageBody::Handle, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd.Get()))};
    const auto message = MessageFactory::CreateMessage(&body);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetSenderAddress(), "first@a.example");
    // The proxy's descriptor stays open and the proxy's.
    EXPECT_EQ(::fcntl(fd.Get(), F_GETFD), FD_CLOEXEC);
}

TEST_F(MessageFactoryTest, EmptyAndMissingFilesAreReported) {
    const fs::path empty = folder_.Path() / "empty.eml";
    CorvaneTestSupport::WriteFile(empty, "");
    const FileSystemHelper::Descriptor fd(::open(empty.c_str(), O_RDONLY | O_CLOEXEC));
    BdpMessageBody handle{BdpMessageBody::Handle, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd.Get()))};
    EXPECT_EQ(ExceptionText([&] { MessageFactory::CreateMessage(&handle); }),
              "Cannot map a file with a length of zero.");

    const fs::path missing = folder_.Path() / "missing.eml";
    BdpMessageBody file = FileBody(missing);
    EXPECT_EQ(ExceptionText([&] { MessageFactory::CreateMessage(&file); }), "Couldn't open file " + missing.string());
    BdpMessageBody nameless{BdpMessageBody::File, 0, nullptr};
    EXPECT_EQ(ExceptionText([&] { MessageFactory::CreateMessage(&nameless); }),
              "Couldn't get file path. Body type = 1");
}

}  // namespace
}  // namespace EmailProtectionTests
