#pragma once

#include "StringHelper/StringHelper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// The text cipher of values that a peer wrote or reads (an older module's settings, a web service's fields):
// AES-128 in CBC mode with PKCS #7 padding over the text's narrow bytes, the ciphertext written as upper-case
// hexadecimal digits, two per byte, without separators. An empty text still gives one padding block (32 digits).
// The peer fixes the form, so it stays as it is; it is no protection for anything the suite keeps itself.
namespace CryptHelper {

typedef std::array<unsigned char, 16> Key;
typedef std::array<unsigned char, 16> InitializationVector;

namespace Detail {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Runs the cipher over `input`; false on any failure (a bad padding above all).
inline bool RunCipher(bool encrypt, const unsigned char* input, std::size_t size, const Key& key,
                      const InitializationVector& vector, std::vector<unsigned char>& output) {
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || size > static_cast<std::size_t>(INT32_MAX - 32)) return false;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), vector.data(), encrypt ? 1 : 0) != 1)
        return false;
    output.assign(size + 16, 0);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1) {
        OPENSSL_cleanse(output.data(), output.size());
        output.clear();
        return false;
    }
    output.resize(static_cast<std::size_t>(written + last));
    return true;
}

inline int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

}  // namespace Detail

// The ciphertext of `text` as hexadecimal text; empty when the cipher fails.
inline std::wstring EncryptText(const std::wstring& text, const Key& key, const InitializationVector& vector) {
    std::string plain = StringHelper::ToNarrow(text);
    std::vector<unsigned char> cipher;
    const bool done = Detail::RunCipher(true, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), key,
                                        vector, cipher);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!done) return std::wstring();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(cipher.size() * 2);
    for (const unsigned char byte : cipher) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

// The text whose ciphertext `hex` is; empty when `hex` is no hexadecimal text of whole blocks, or the key, the
// vector or the padding does not fit.
inline std::wstring DecryptText(const std::wstring& hex, const Key& key, const InitializationVector& vector) {
    if (hex.empty() || hex.size() % 32 != 0) return std::wstring();
    std::vector<unsigned char> cipher(hex.size() / 2);
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const int high = Detail::HexValue(hex[2 * i]);
        const int low = Detail::HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::wstring();
        cipher[i] = static_cast<unsigned char>(high * 16 + low);
    }
    std::vector<unsigned char> plain;
    if (!Detail::RunCipher(false, cipher.data(), cipher.size(), key, vector, plain)) return std::wstring();
    std::wstring text = StringHelper::ToWide(std::string(plain.begin(), plain.end()));
    OPENSSL_cleanse(plain.data(), plain.size());
    return text;
}

}  // namespace CryptHelper
