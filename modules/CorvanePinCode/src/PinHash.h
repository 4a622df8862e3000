#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CorvanePinCode {
namespace Detail {

// The stored form of a PIN: PBKDF2-HMAC-SHA256 over the PIN's UTF-8 bytes with a 16-byte random salt, kept with
// its iteration count so the count can be raised later without losing stored PINs.
struct PinHash {
    static constexpr std::size_t SaltSize = 16;
    static constexpr std::size_t HashSize = 32;
    // About 0.15 s on the development machine: slow enough for a file that leaks, fast enough for a prompt.
    static constexpr std::int64_t DefaultIterations = 600000;

    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
    std::int64_t iterations = 0;

    // A fresh salt and the hash of `pin`. Throws std::runtime_error when no random salt can be had.
    static PinHash Make(const std::wstring& pin);
    // Whether `pin` is the PIN this was made from, compared in constant time. A malformed record (a salt, hash or
    // count out of bounds, as a damaged store gives) matches nothing.
    bool Matches(const std::wstring& pin) const;

    // Tests lower the count; 0 restores the default.
    static void SetIterationsForTesting(std::int64_t iterations);
};

}  // namespace Detail
}  // namespace CorvanePinCode
