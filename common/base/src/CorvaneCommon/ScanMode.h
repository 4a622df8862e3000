#pragma once

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// How a scan was started. The scan history's report export writes the text untranslated.
struct ScanMode {
    enum Enum : std::int32_t {
        Manual = 0,
        Automatic = 1,
    };

    // Numbers arrive unchecked from the wire, so one outside the table gives empty text.
    static std::wstring ToEnglishString(Enum value) {
        switch (value) {
            case Manual:
                return L"Manual";
            case Automatic:
                return L"Automatic";
        }
        return {};
    }
};

}  // namespace CorvaneCommon
