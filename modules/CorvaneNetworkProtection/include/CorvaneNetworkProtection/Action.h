#pragma once

#include <cstdint>
#include <string>

namespace CorvaneNetworkProtection {

// A verdict: the firewall's default action, a zone's and a rule's. The numbers are the firewall library's own.
struct Action {
    enum Enum : std::int32_t {
        Allow = 0,
        Deny = 1,
        Report = 2,
    };

    // Numbers arrive unchecked, so one outside the table gives empty text.
    static std::wstring ToString(Enum value) {
        switch (value) {
            case Allow:
                return L"Allow";
            case Deny:
                return L"Deny";
            case Report:
                return L"Report";
        }
        return {};
    }
};

}  // namespace CorvaneNetworkProtection
