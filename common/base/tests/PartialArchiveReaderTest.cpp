// A zip member read piece by piece: the exact message of each failure, piece sizes at their edges, and damage
// that only the member's CRC reveals.
#include "CorvaneTestSupport/NestedArchive.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/PartialArchiveReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::ZipWriter;
using FileSystemHelper::PartialArchiveReader;

std::string RawDeflate(const std::string& content) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(content.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::uint32_t Crc(const std::string& content) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

class PartialArchiveReaderTest : public ::testing::Test {
  protected:
    boost::filesystem::path Write(ZipWriter& writer) {
        const auto path = folder_.Path() / ("archive" + std::to_string(++count_) + ".zip");
        CorvaneTestSupport::WriteFile(path, writer.Finish());
        return path;
    }
    // The failure's text, or "" when the constructor and every Read succeeded; `pieces` gets the piece sizes.
    static std::string ReadAll(const boost::filesystem::path& path, const std::string& member,
                               std::vector<std::size_t>* pieces = nullptr, std::string* content = nullptr,
                               std::uint64_t limit = UINT64_MAX) {
        try {
            PartialArchiveReader reader(path, member, limit);
            std::vector<unsigned char> buffer;
            while (reader.Read(&buffer, 16000)) {
                if (pieces) pieces->push_back(buffer.size());
                if (content) content->append(buffer.begin(), buffer.end());
            }
            return "";
        } catch (const ExceptionHelper::Exception& e) {
            return e.what();
        }
    }

    TemporaryFolder folder_;
    int count_ = 0;
};

TEST_F(PartialArchiveReaderTest, MissingFileNoZipAndMemberNames) {
    EXPECT_EQ(ReadAll(folder_.Path() / "missing.zip", "malware-hashes.txt"), "couldn't open zip file");
    const auto text = folder_.Path() / "text.zip";
    CorvaneTestSupport::WriteFile(text, std::string(200, 'x'));
    EXPECT_EQ(ReadAll(text, "malware-hashes.txt"), "couldn't open zip file");

    ZipWriter writer;
    writer.Add("malware-hashes.txt", std::string(64, 'a'));
    const auto path = Write(writer);
    EXPECT_EQ(ReadAll(path, "Malware-Hashes.txt"),
              "couldn't locate file in zip. file name=Malware-Hashes.txt. error=-100");
    EXPECT_EQ(ReadAll(path, "white-hashes.txt"), "couldn't locate file in zip. file name=white-hashes.txt. error=-100");
    EXPECT_EQ(ReadAll(path, std::string(300, 'n')).substr(0, 30), "couldn't locate file in zip. f");
    EXPECT_EQ(ReadAll(path, "malware-hashes.txt"), "");
}

TEST_F(PartialArchiveReaderTest, PiecesAtTheirEdges) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {0, {}}, {32, {32}}, {16000, {16000}}, {16032, {16000, 32}}, {48010, {16000, 16000, 16000, 10}}};
    for (const Case& c : cases) {
        std::string member(c.size, '\0');
        for (std::size_t i = 0; i < member.size(); ++i) member[i] = static_cast<char>("0123456789abcdef"[(i * 7) % 16]);
        ZipWriter writer;
        writer.Add("m.txt", member);
        std::vector<std::size_t> pieces;
        std::string content;
        EXPECT_EQ(ReadAll(Write(writer), "m.txt", &pieces, &content), "") << c.size;
        EXPECT_EQ(pieces, c.pieces) << c.size;
        EXPECT_EQ(content, member) << c.size;
    }
}

TEST_F(PartialArchiveReaderTest, DamagedDataAndAWrongCrcAreReadErrors) {
    const std::string member(16032, 'f');
    ZipWriter damaged;
    damaged.AddDeflated("m.txt", std::string(40, '\xff'), Crc(member), 16032);
    EXPECT_EQ(ReadAll(Write(damaged), "m.txt"), "couldn't read file. error=-3");

    // Data that inflates well but is not what the archive says was stored: only the CRC tells.
    ZipWriter tampered;
    tampered.AddDeflated("m.txt", RawDeflate(member), Crc(member) ^ 1, 16032);
    std::vector<std::size_t> pieces;
    EXPECT_EQ(ReadAll(Write(tampered), "m.txt", &pieces), "couldn't read file. damaged file in zip. error=-105");
    EXPECT_EQ(pieces, (std::vector<std::size_t>{16000, 32})) << "the damage shows only at the end";

    ZipWriter good;
    good.AddDeflated("m.txt", RawDeflate(member), Crc(member), 16032);
    EXPECT_EQ(ReadAll(Write(good), "m.txt"), "");
}

TEST_F(PartialArchiveReaderTest, AMemberLargerThanTheLimitFails) {
    ZipWriter writer;
    writer.Add("m.txt", std::string(40000, 'a'));
    const auto path = Write(writer);
    EXPECT_EQ(ReadAll(path, "m.txt", nullptr, nullptr, 32000),
              "couldn't read file. file in zip is larger than 32000 bytes");
    EXPECT_EQ(ReadAll(path, "m.txt", nullptr, nullptr, 40000), "");
}

}  // namespace
