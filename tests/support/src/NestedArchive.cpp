#include "CorvaneTestSupport/NestedArchive.h"

#include <zlib.h>

#include <stdexcept>

namespace CorvaneTestSupport {

namespace {

void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Raw deflate (no zlib header) of the input, ended with a full flush and, when last, with the final block.
std::string Deflate(const std::string& input, bool last) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string output(deflateBound(&stream, input.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool done = last ? result == Z_STREAM_END : result == Z_OK;
    output.resize(stream.total_out);
    deflateEnd(&stream);
    if (!done || stream.avail_in != 0) throw std::runtime_error("deflate failed");
    return output;
}

std::uint32_t Crc(const std::string& content) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

}  // namespace

void ZipWriter::Add(const std::string& name, const std::string& content) {
    AddDeflated(name, Deflate(content, true), Crc(content), static_cast<std::uint32_t>(content.size()));
}

void ZipWriter::AddDeflated(const std::string& name, const std::string& deflated, std::uint32_t crc,
                            std::uint32_t size) {
    const Entry entry{name, crc, static_cast<std::uint32_t>(deflated.size()), size,
                      static_cast<std::uint32_t>(archive_.size())};
    Put32(archive_, 0x04034b50);
    Put16(archive_, 20);    // version needed
    Put16(archive_, 0);     // flags
    Put16(archive_, 8);     // deflate
    Put16(archive_, 0);     // time
    Put16(archive_, 0x21);  // 1980-01-01
    Put32(archive_, crc);
    Put32(archive_, entry.compressedSize);
    Put32(archive_, size);
    Put16(archive_, static_cast<std::uint32_t>(name.size()));
    Put16(archive_, 0);  // extra field
    archive_ += name;
    archive_ += deflated;
    entries_.push_back(entry);
}

std::string ZipWriter::Finish() {
    const auto directoryOffset = static_cast<std::uint32_t>(archive_.size());
    for (const Entry& entry : entries_) {
        Put32(archive_, 0x02014b50);
        Put16(archive_, 20);    // made by
        Put16(archive_, 20);    // version needed
        Put16(archive_, 0);     // flags
        Put16(archive_, 8);     // deflate
        Put16(archive_, 0);     // time
        Put16(archive_, 0x21);  // date
        Put32(archive_, entry.crc);
        Put32(archive_, entry.compressedSize);
        Put32(archive_, entry.size);
        Put16(archive_, static_cast<std::uint32_t>(entry.name.size()));
        Put16(archive_, 0);  // extra field
        Put16(archive_, 0);  // comment
        Put16(archive_, 0);  // disk
        Put16(archive_, 0);  // internal attributes
        Put32(archive_, 0);  // external attributes
        Put32(archive_, entry.offset);
        archive_ += entry.name;
    }
    const auto directorySize = static_cast<std::uint32_t>(archive_.size()) - directoryOffset;
    Put32(archive_, 0x06054b50);
    Put16(archive_, 0);
    Put16(archive_, 0);
    Put16(archive_, static_cast<std::uint32_t>(entries_.size()));
    Put16(archive_, static_cast<std::uint32_t>(entries_.size()));
    Put32(archive_, directorySize);
    Put32(archive_, directoryOffset);
    Put16(archive_, 0);
    entries_.clear();
    return std::move(archive_);
}

std::pair<std::string, std::uint32_t> DeflatedZeros(std::uint32_t mebibytes) {
    const std::string zeros(1u << 20, '\0');
    const std::string block = Deflate(zeros, false);
    std::string data;
    data.reserve(block.size() * mebibytes + 2);
    uLong crc = 0;
    const uLong blockCrc = Crc(zeros);
    for (std::uint32_t i = 0; i < mebibytes; ++i) {
        data += block;
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(zeros.size()));
    }
    data += std::string("\x03\x00", 2);  // a final fixed-code block holding nothing
    return {data, static_cast<std::uint32_t>(crc)};
}

std::string NestedArchiveBomb(const std::string& lastName, const std::string& lastContent, int outer, int inner,
                              std::uint32_t mebibytes) {
    const auto [zeros, zerosCrc] = DeflatedZeros(mebibytes);
    ZipWriter middle;
    for (int i = 0; i < inner; ++i)
        middle.AddDeflated("zeros-" + std::to_string(i) + ".bin", zeros, zerosCrc, mebibytes << 20);
    const std::string middleArchive = middle.Finish();
    const std::string middleDeflated = Deflate(middleArchive, true);
    const std::uint32_t middleCrc = Crc(middleArchive);
    ZipWriter top;
    for (int i = 0; i < outer; ++i)
        top.AddDeflated("part-" + std::to_string(i) + ".zip", middleDeflated, middleCrc,
                        static_cast<std::uint32_t>(middleArchive.size()));
    top.Add(lastName, lastContent);
    return top.Finish();
}

}  // namespace CorvaneTestSupport
