#pragma once

#include "ExceptionHelper/Exception.h"
#include "StringHelper/StringHelper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The MD5 digest of a text's code units, written as 32 upper-case hexadecimal digits. Peers keep digests made from
// the UTF-16LE form of a wide text (the malware-URL list), so a wide text is hashed as UTF-16LE whatever the width
// of wchar_t here; a narrow text is hashed as its bytes.
namespace CryptHelper {

class MD5 {
  public:
    static std::string GetHash(const std::wstring& text) {
        const std::u16string units = StringHelper::ToUtf16(text);
        std::vector<unsigned char> bytes;
        bytes.reserve(units.size() * 2);
        for (const char16_t unit : units) {
            bytes.push_back(static_cast<unsigned char>(unit & 0xff));
            bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
        return Digest(bytes.data(), bytes.size());
    }

    static std::string GetHash(const std::string& text) {
        return Digest(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }

  private:
    struct ContextDeleter {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };

    static std::string Digest(const unsigned char* data, std::size_t size) {
        // Fed in pieces of at most 256 bytes, as the digests the peers compare against were made.
        constexpr std::size_t Piece = 256;
        const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
        if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't init MD5 context"));
        for (std::size_t offset = 0; offset < size; offset += Piece) {
            if (EVP_DigestUpdate(context.get(), data + offset, std::min(Piece, size - offset)) != 1)
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't update MD5 context"));
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't final MD5 context"));
        static const char Digits[] = "0123456789ABCDEF";
        std::string hex;
        hex.reserve(32);
        for (unsigned int i = 0; i < length; ++i) {
            hex.push_back(Digits[digest[i] >> 4]);
            hex.push_back(Digits[digest[i] & 0x0f]);
        }
        return hex;
    }
};

}  // namespace CryptHelper
