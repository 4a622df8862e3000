#pragma once

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// The kind of scan. The scanner module stores the number with each scan path, and the command-line scanner
// maps its options quick, full and custom onto 0, 1 and 2, so the numbers never change.
struct ScanType {
    enum Enum : std::int32_t {
        Quick = 0,
        Full = 1,
        Custom = 2,
        ContextMenu = 3,
    };

    // Numbers arrive unchecked from the wire, so one outside the table gives empty text.
    static std::wstring ToEnglishString(Enum value) {
        switch (value) {
            case Quick:
                return L"Quick";
            case Full:
                return L"Full";
            case Custom:
                return L"Custom";
            case ContextMenu:
                return L"Context Menu";
        }
        return {};
    }
};

}  // namespace CorvaneCommon
