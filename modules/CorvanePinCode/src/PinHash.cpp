/*
 * Turns a PIN into a salted, deliberately slow hash and checks typed PINs against it. Make and
 * Matches share Derive, so both run the same computation; Matches takes salt and iteration count
 * from the record, not from the current default.
 */
#include "PinHash.h"

#include "StringHelper/StringHelper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <stdexcept>

namespace CorvanePinCode {
namespace Detail {

namespace {

// A count far above any a later version would choose: a damaged count must not hold a prompt for hours.
constexpr std::int64_t MaximumIterations = 100000000;

// Atomic because Make may read it on one thread while another sets it.
std::atomic<std::int64_t> iterationsForTesting{0};

// The narrow copy of the PIN is wiped before returning, whether or not the derivation worked.
bool Derive(const std::wstring& pin, const std::vector<unsigned char>& salt, std::int64_t iterations,
            std::vector<unsigned char>& hash) {
    std::string bytes = StringHelper::ToNarrow(pin);
    hash.assign(PinHash::HashSize, 0);
    const bool done =
        PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt.data(), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(hash.size()), hash.data()) == 1;
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return done;
}

}  // namespace

PinHash PinHash::Make(const std::wstring& pin) {
    PinHash made;
    const std::int64_t testing = iterationsForTesting.load();
    // Zero or a negative value selects the default count.
    made.iterations = testing > 0 ? testing : DefaultIterations;
    made.salt.assign(SaltSize, 0);
    if (RAND_bytes(made.salt.data(), static_cast<int>(made.salt.size())) != 1)
        throw std::runtime_error("No random salt for the PIN");
    if (!Derive(pin, made.salt, made.iterations, made.hash)) throw std::runtime_error("The PIN could not be hashed");
    return made;
}

bool PinHash::Matches(const std::wstring& pin) const {
    // These bounds come first because the comparison reads HashSize bytes from both buffers and
    // the count is narrowed to int.
    if (salt.size() != SaltSize || hash.size() != HashSize || iterations < 1 || iterations > MaximumIterations)
        return false;
    std::vector<unsigned char> derived;
    return Derive(pin, salt, iterations, derived) && CRYPTO_memcmp(derived.data(), hash.data(), HashSize) == 0;
}

// Affects hashes made afterwards; existing ones keep matching with their own count.
void PinHash::SetIterationsForTesting(std::int64_t iterations) { iterationsForTesting = iterations; }

}  // namespace Detail
}  // namespace CorvanePinCode
