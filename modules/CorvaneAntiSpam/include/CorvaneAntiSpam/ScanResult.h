#pragma once

#include <cstdint>

namespace CorvaneAntiSpam {

// The verdict of one message. The e-mail protection module tags a message by it and also uses Malware for a hit of
// its own malware scan.
struct ScanResult {
    enum Enum : std::int32_t {
        Clean = 0,
        Spam = 1,
        Phishing = 2,
        Malware = 3,
    };
};

}  // namespace CorvaneAntiSpam
