#pragma once

#include <string>

namespace CorvaneEmailProtection {

// The notice on a clean message: its sentence with the product's name, and the address of the product's e-mail
// feature page.
class ClearMessageLocalization {
  public:
    // A rule, then the grey small-print sentence whose product name links to the feature page. Empty (logged) when
    // the sentence is not a format of one argument.
    static std::wstring CreateHtmlMessage(const std::wstring& sentence, const std::wstring& productName);
    // A line feed, 81 dashes, a line feed, the sentence with the product's name and the feature page's address.
    static std::wstring CreateTextMessage(const std::wstring& sentence, const std::wstring& productName);
    // CORVANE_EMAIL_FEATURE_PAGE, else the maker's page under a reserved name that reaches no one.
    static std::wstring FeaturePage();
};

}  // namespace CorvaneEmailProtection
