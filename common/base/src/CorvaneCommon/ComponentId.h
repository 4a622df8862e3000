#pragma once

#include <cstdint>
#include <string>

namespace CorvaneUpdaterKernel {

// The installable components. Their texts double as the installed-product names by which the suite tests
// what is installed.
struct ComponentId {
    enum Enum : std::int32_t {
        Corvane = 0,
        CorvaneAntivirus = 1,
        AntimalwareEngine = 2,
        FirewallEngine = 3,
        OnlineThreatsEngine = 4,
        AntispamEngine = 5,
        WebFilteringEngine = 6,
        AvcEngine = 7,
        CorvaneInstaller = 8,
        CorvaneUpdater = 9,
        CorvaneWebInstaller = 10,
        Pathwarden = 11,
        CorvaneCommandLineScanner = 12,
        Skype = 13,
        CorvaneBrowser = 14,
    };
    // Empty text for a value outside the table.
    static std::wstring ToString(std::int32_t value);
    // The value whose text equals the text exactly (case-sensitive). Values 11, 13 and 14 are never read from a
    // text. Any other text throws ExceptionHelper::Exception "Unsupported component id. Id=" and the text.
    static Enum FromString(const std::wstring& text);
};

}  // namespace CorvaneUpdaterKernel
