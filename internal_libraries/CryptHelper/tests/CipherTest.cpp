// The text cipher against a published AES-128-CBC answer, its padding and what it refuses to decrypt.
#include "CryptHelper/Cipher.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The AES-128-CBC example of the NIST modes-of-operation examples.
const CryptHelper::Key NistKey = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                  0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const CryptHelper::InitializationVector NistVector = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                      0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

TEST(Cipher, FirstBlockIsThePublishedAnswerAndAPaddingBlockFollows) {
    const std::string block("\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a", 16);
    const std::wstring hex = CryptHelper::EncryptText(StringHelper::ToWide(block), NistKey, NistVector);
    ASSERT_EQ(hex.size(), 64u) << "a whole block of text gets a whole block of padding";
    EXPECT_EQ(hex.substr(0, 32), L"7649ABAC8119B246CEE98E9B12E9197D");
    EXPECT_EQ(StringHelper::ToNarrow(CryptHelper::DecryptText(hex, NistKey, NistVector)), block);
}

TEST(Cipher, TextsGoRoundAndTheEmptyTextIsOneBlock) {
    for (const std::wstring& text :
         {std::wstring(), std::wstring(L"1234"), std::wstring(L"owner@example.org"),
          std::wstring(L"\u00e9t\u00e9 \u4e2d\u6587"), std::wstring(15, L'x'), std::wstring(16, L'y')}) {
        const std::wstring hex = CryptHelper::EncryptText(text, NistKey, NistVector);
        EXPECT_EQ(hex.size() % 32, 0u);
        EXPECT_EQ(hex.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos) << "upper-case digits only";
        EXPECT_EQ(CryptHelper::DecryptText(hex, NistKey, NistVector), text);
    }
    EXPECT_EQ(CryptHelper::EncryptText(L"", NistKey, NistVector).size(), 32u);
}

TEST(Cipher, WhatDoesNotDecryptGivesEmptyText) {
    const std::wstring good = CryptHelper::EncryptText(L"1234", NistKey, NistVector);
    CryptHelper::Key otherKey = NistKey;
    otherKey[0] ^= 1;
    std::wstring flippedLast = good;
    flippedLast.back() = flippedLast.back() == L'0' ? L'1' : L'0';
    const struct {
        const char* what;
        std::wstring hex;
        CryptHelper::Key key;
    } cases[] = {
        {"empty", L"", NistKey},
        {"not whole blocks", good.substr(0, 30), NistKey},
        {"odd length", good + L"A", NistKey},
        {"not hexadecimal", L"ZZ" + good.substr(2), NistKey},
        {"another key", good, otherKey},
        {"a changed last block", flippedLast, NistKey},
    };
    for (const auto& c : cases) EXPECT_EQ(CryptHelper::DecryptText(c.hex, c.key, NistVector), L"") << c.what;
}

}  // namespace
