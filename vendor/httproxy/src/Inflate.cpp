#include "Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace HttpProxy {

namespace {

bool InflateWith(const std::string& encoded, std::size_t limit, int windowBits, std::string& plain) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return false;
    plain.clear();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(encoded.data()));
    stream.avail_in = static_cast<uInt>(encoded.size());
    char piece[64 * 1024];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        const std::size_t produced = sizeof piece - stream.avail_out;
        if (plain.size() + produced > limit) {
            result = Z_BUF_ERROR;
            break;
        }
        plain.append(piece, produced);
        if (result == Z_OK && produced == 0 && stream.avail_in == 0) break;  // cut short
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

}  // namespace

bool Inflate(const std::string& encoded, std::size_t limit, std::string& plain) {
    // 32 + 15: gzip or zlib by their headers; "deflate" is sometimes sent raw, without the zlib header.
    if (InflateWith(encoded, limit, 32 + MAX_WBITS, plain)) return true;
    std::string raw;
    if (!InflateWith(encoded, limit, -MAX_WBITS, raw)) return false;
    plain.swap(raw);
    return true;
}

}  // namespace HttpProxy
