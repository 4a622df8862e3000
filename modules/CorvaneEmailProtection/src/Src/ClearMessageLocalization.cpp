#include "ClearMessageLocalization.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/format.hpp>

#include <exception>

namespace CorvaneEmailProtection {

namespace {

constexpr wchar_t DefaultFeaturePage[] = L"http://www.tallomir.example/products/features.php?t=email";

// The address is part of the format text: a "%" in a configured address must stay a character.
std::wstring AsFormatText(std::wstring text) {
    boost::replace_all(text, L"%", L"%%");
    return text;
}

}  // namespace

std::wstring ClearMessageLocalization::FeaturePage() {
    const std::wstring page = SystemHelper::Environment::Variable(L"CORVANE_EMAIL_FEATURE_PAGE");
    return page.empty() ? DefaultFeaturePage : page;
}

std::wstring ClearMessageLocalization::CreateHtmlMessage(const std::wstring& sentence,
                                                         const std::wstring& productName) {
    try {
        const std::wstring format =
            L"<hr><font face=\"Helvetica, Tahoma, Arial, sans-serif\" color=\"#5e5e5e\" size=\"2\">" + sentence +
            L"</font>";
        const std::wstring link =
            L"<a style=\"color: #1E90FF;\" href=\"" + FeaturePage() + L"\">" + productName + L"</a>";
        return (boost::wformat(format) % link).str();
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::ClearMessageLocalization::CreateHtmlMessage",
                                     Logger::LevelError, StringHelper::ToWide(e.what()));
        return std::wstring();
    }
}

std::wstring ClearMessageLocalization::CreateTextMessage(const std::wstring& sentence,
                                                         const std::wstring& productName) {
    try {
        const std::wstring format =
            L"\n" + std::wstring(81, L'-') + L"\n" + sentence + L" " + AsFormatText(FeaturePage());
        return (boost::wformat(format) % productName).str();
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::ClearMessageLocalization::CreateTextMessage",
                                     Logger::LevelError, StringHelper::ToWide(e.what()));
        return std::wstring();
    }
}

}  // namespace CorvaneEmailProtection
