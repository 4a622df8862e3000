/*
 * Makes and checks the text ids of records. NewRecordId draws 16 bytes through RandomBytes, sets
 * the fixed bits and spells them in hex; IsRecordId accepts text by length, hyphens and lower-case
 * digits alone, so it does not look at the version or variant.
 */
#include "RecordId.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace QuarantineStore {

namespace {

bool IsHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

void RandomBytes(unsigned char* bytes, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        // The call may give fewer bytes than asked for, so each round asks only for the rest.
        const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the kernel");
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string NewRecordId() {
    unsigned char bytes[16];
    RandomBytes(bytes, sizeof(bytes));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char digits[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (std::size_t i = 0; i < sizeof(bytes); ++i) {
        // Here i counts bytes, not characters: hyphens before bytes 4, 6, 8 and 10 land at text
        // positions 8, 13, 18 and 23, as IsHyphenPosition expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += digits[bytes[i] >> 4];
        id += digits[bytes[i] & 0x0F];
    }
    return id;
}

bool IsRecordId(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsHyphenPosition(i) ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace QuarantineStore
