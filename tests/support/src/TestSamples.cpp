/*
 * Builds fixed test data in memory: the EICAR test string, the opening bytes of an ELF program and
 * a hash signature for the EICAR string. The signature is computed from what Eicar returns,
 * through Md5Hex and Hex, so the two cannot drift apart. Nothing here keeps state between calls.
 */
#include "CorvaneTestSupport/TestSamples.h"

#include <openssl/evp.h>

#include <cstddef>

#include <stdexcept>

namespace CorvaneTestSupport {

std::string Eicar() {
    const std::string head = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$";
    const std::string tail = "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
    return head + tail;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Read as unsigned, since a plain char may be negative from 0x80 up and would then index
    // outside the digits.
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        throw std::runtime_error("The MD5 digest failed");
    return Hex(std::string(reinterpret_cast<const char*>(digest), length));
}

// The size is that of the whole file, but only its first 120 bytes are returned. The section table
// is declared in the last 4 * 64 = 256 bytes, so a size of 4096 puts it at 3840.
std::string ProgramHeader(std::uint64_t size) {
    if (size < 4096) throw std::invalid_argument("a program of fewer than 4096 bytes");
    constexpr std::uint64_t Sections = 4;
    constexpr std::uint64_t SectionEntry = 64;
    struct Field {
        std::size_t at;
        std::uint64_t value;
        std::size_t width;
    };
    // The ELF header (64-bit, little-endian, an x86-64 executable), then its one program header: a loadable,
    // readable and executable segment of the whole file, which the entry point lies in.
    const Field fields[] = {
        {0, 0x464c457f, 4}, {4, 2, 1},
        {5, 1, 1},          {6, 1, 1},
        {16, 2, 2},         {18, 62, 2},
        {20, 1, 4},         {24, 0x401000, 8},
        {32, 64, 8},        {40, size - Sections * SectionEntry, 8},
        {52, 64, 2},        {54, 56, 2},
        {56, 1, 2},         {58, SectionEntry, 2},
        {60, Sections, 2},  {64, 1, 4},
        {68, 5, 4},         {72, 0, 8},
        {80, 0x400000, 8},  {88, 0x400000, 8},
        {96, size, 8},      {104, size, 8},
        {112, 0x1000, 8},
    };
    std::string header(64 + 56, '\0');
    // Least significant byte first: 0x464c457f in four bytes becomes 7f 45 4c 46.
    for (const Field& field : fields)
        for (std::size_t i = 0; i < field.width; ++i)
            header[field.at + i] = static_cast<char>((field.value >> (8 * i)) & 0xff);
    return header;
}

std::string EicarHashSignature() {
    const std::string eicar = Eicar();
    // The middle field is the sample's length in bytes, 28 + 40 = 68.
    return Md5Hex(eicar) + ":" + std::to_string(eicar.size()) + ":Corvane.Test.Eicar\n";
}

}  // namespace CorvaneTestSupport
