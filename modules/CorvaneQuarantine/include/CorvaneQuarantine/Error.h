/*
 * Gives the quarantine store's results fixed numbers and turns a number back into its name for
 * logs and messages. ToString takes a plain integer rather than the enum, because a store's answer
 * may lie outside the known codes. The enum and the name table describe the same list and have to
 * change together.
 */
#pragma once

#include "Logger/Log.h"

#include <cstdint>
#include <string>

namespace CorvaneQuarantine {

// The result codes of the quarantine store.
struct Error {
    enum Enum : std::int32_t {
        None = 0,
        NotEnoughSpace = 1,
        Io = 2,
        AlreadyExists = 3,
        CannotDelete = 4,
        NoSystemResources = 5,
        NoMoreFiles = 6,
        NotFound = 7,
        InsufficientBuffer = 8,
        Reboot = 9,
        InvalidParameter = 10,
        InvalidRegKey = 11,
        FolderNotSet = 12,
        AccessDenied = 13,
        WindowsEfs = 14,
        CacheAlreadyCreated = 15,
        CacheNotCreated = 16,
        CacheBeingCreated = 17,
        CacheCreateCancel = 18,
        CacheDb = 19,
        DestinationRefused = 20,
        QuotaReached = 21,
    };

    // The name of a result; an unknown one (a store may answer anything) is logged and named by empty text.
    static std::wstring ToString(std::int32_t value) {
        // Indexed by the code itself, so the order must follow the enum without gaps: 7 gives
        // NotFound, 21 QuotaReached.
        static const wchar_t* const names[] = {
            L"None",
            L"NotEnoughSpace",
            L"Io",
            L"AlreadyExists",
            L"CannotDelete",
            L"NoSystemResources",
            L"NoMoreFiles",
            L"NotFound",
            L"InsufficientBuffer",
            L"Reboot",
            L"InvalidParameter",
            L"InvalidRegKey",
            L"FolderNotSet",
            L"AccessDenied",
            L"WindowsEfs",
            L"CacheAlreadyCreated",
            L"CacheNotCreated",
            L"CacheBeingCreated",
            L"CacheCreateCancel",
            L"CacheDb",
            L"DestinationRefused",
            L"QuotaReached",
        };
        // Guards the table on both sides: -1 and 22 go to the log instead. A code added after
        // QuotaReached must become the new upper bound, or it counts as unknown.
        if (value >= None && value <= QuotaReached) return names[value];
        CORVANE_LOG_FUNCTION(L"CorvaneQuarantine", "CorvaneQuarantine::Error::ToString", Logger::LevelError,
                             L"Unknown quarantine error. error=" << value);
        return std::wstring();
    }
};

}  // namespace CorvaneQuarantine
