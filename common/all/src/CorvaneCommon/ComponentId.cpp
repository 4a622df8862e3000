/*
 * Turns a component number into its fixed text by indexing a static table, so the order of the
 * entries is the mapping.
 */
#include "CorvaneCommon/ComponentId.h"

namespace CorvaneUpdaterKernel {

std::wstring ComponentId::ToString(std::int32_t value) {
    static const wchar_t* const texts[] = {
        L"Corvane",
        L"Corvane Antivirus",
        L"AntimalwareEngine",
        L"FirewallEngine",
        L"OnlineThreatsEngine",
        L"AntispamEngine",
        L"WebFilteringEngine",
        L"AvcEngine",
        L"CorvaneInstaller",
        L"CorvaneUpdater",
        L"CorvaneWebInstaller",
        L"Pathwarden",
        L"CorvaneCommandLineScanner",
        L"Skype",
        L"CorvaneBrowser",
    };
    // The table has 15 entries, so 0 to 14 are valid; -1 or 15 gives empty text instead of reading
    // outside it.
    if (value < 0 || value >= static_cast<std::int32_t>(sizeof texts / sizeof texts[0])) return std::wstring();
    return texts[value];
}

}  // namespace CorvaneUpdaterKernel
