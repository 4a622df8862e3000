#pragma once

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtectionHistory {

// The kind of a history entry, and so which detail record its ObjectId names and which QueryObject overload
// returns it. The history module stores the number.
struct RecordType {
    enum Enum : std::int32_t {
        AvcEngineExploit = 0,
        AvcEngineInfectedProcess = 1,
        RTPInfectedObject = 2,
    };

    // The history module's log lines use these texts. Numbers arrive unchecked, so one outside the table gives
    // empty text.
    static std::wstring ToString(Enum value) {
        switch (value) {
            case AvcEngineExploit:
                return L"AvcEngineExploit";
            case AvcEngineInfectedProcess:
                return L"AvcEngineInfectedProcess";
            case RTPInfectedObject:
                return L"RTPInfectedObject";
        }
        return {};
    }
};

}  // namespace CorvaneRealTimeProtectionHistory
