#pragma once

#include <cstdint>
#include <string>

namespace CorvaneScannerHistory {

// Why the engine gave no verdict on an object the scan recorded as not scanned in full. Stored by its number;
// objects recorded before the reason was kept, and every other object, read Unknown.
struct NotJudgedReason {
    enum Enum : std::int32_t {
        Unknown = 0,
        // Larger than the engine reads.
        TooLarge = 1,
        // Containers nested deeper than the engine opens.
        TooDeep = 2,
        // More inner objects than the engine looks at.
        TooManyObjects = 3,
        // Longer to scan than a scan call may take.
        TooLong = 4,
        // Content the engine could not read or parse.
        Unreadable = 5,
        // Protected content the engine cannot open.
        PasswordProtected = 6,
        // The engine itself failed (its scanning process ended, or none could be had): the content has nothing to do
        // with it.
        EngineFailed = 7,
    };

    // The programs read the reason by these names, so they are the enumerators' names exactly; empty for Unknown
    // and for a number outside the table.
    static std::wstring ToString(Enum value) {
        switch (value) {
            case Unknown:
                return {};
            case TooLarge:
                return L"TooLarge";
            case TooDeep:
                return L"TooDeep";
            case TooManyObjects:
                return L"TooManyObjects";
            case TooLong:
                return L"TooLong";
            case Unreadable:
                return L"Unreadable";
            case PasswordProtected:
                return L"PasswordProtected";
            case EngineFailed:
                return L"EngineFailed";
        }
        return {};
    }
};

}  // namespace CorvaneScannerHistory
