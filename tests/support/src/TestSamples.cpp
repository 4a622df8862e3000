#include "CorvaneTestSupport/TestSamples.h"

#include <openssl/evp.h>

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

std::string EicarHashSignature() {
    const std::string eicar = Eicar();
    return Md5Hex(eicar) + ":" + std::to_string(eicar.size()) + ":Corvane.Test.Eicar\n";
}

}  // namespace CorvaneTestSupport
