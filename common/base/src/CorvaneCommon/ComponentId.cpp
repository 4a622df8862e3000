/*
 * Maps component numbers to texts through one table and back by searching that same table, so both
 * directions agree. The entries must stay in the order of the enum's values.
 */
#include "CorvaneCommon/ComponentId.h"

#include "ExceptionHelper/Exception.h"
#include "StringHelper/StringHelper.h"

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
    if (value < 0 || value >= static_cast<std::int32_t>(sizeof texts / sizeof texts[0])) return std::wstring();
    return texts[value];
}

ComponentId::Enum ComponentId::FromString(const std::wstring& text) {
    // CorvaneBrowser is the upper bound, so a value added after it would not be found until this
    // bound moves. "AvcEngine" gives 7, while "Skype" is skipped at 13 and ends in the exception.
    for (std::int32_t value = Corvane; value <= CorvaneBrowser; ++value) {
        if (value == Pathwarden || value == Skype || value == CorvaneBrowser) continue;
        if (ToString(value) == text) return static_cast<Enum>(value);
    }
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Unsupported component id. Id=" + StringHelper::ToNarrow(text)));
}

}  // namespace CorvaneUpdaterKernel
