// The digest of a text's UTF-16LE code units, as the malware-URL list keeps it.
#include "CryptHelper/MD5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

// The digest of raw bytes in one piece, written as the helper writes it.
std::string OneShot(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += std::string{Digits[digest[i] >> 4], Digits[digest[i] & 15]};
    return hex;
}

TEST(MD5, AWideTextIsHashedAsItsUtf16LittleEndianBytes) {
    EXPECT_EQ(CryptHelper::MD5::GetHash(std::wstring(L"abc")), "CE1473CF80C6B3FDA8E3DFC006ADC315");
    EXPECT_EQ(CryptHelper::MD5::GetHash(std::string("abc")), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(CryptHelper::MD5::GetHash(std::wstring()), "D41D8CD98F00B204E9800998ECF8427E");
    // A character beyond the basic plane is its surrogate pair, not a 32-bit unit.
    EXPECT_EQ(CryptHelper::MD5::GetHash(std::wstring(L"\U0001F600")), OneShot(std::string("\x3d\xd8\x00\xde", 4)));
}

TEST(MD5, ALongTextFedInPiecesGivesTheDigestOfAllItsBytes) {
    std::wstring text;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        const wchar_t c = static_cast<wchar_t>(L'a' + i % 26 + (i % 7 == 0 ? 0x100 : 0));
        text += c;
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(CryptHelper::MD5::GetHash(text), OneShot(bytes));
}

}  // namespace
