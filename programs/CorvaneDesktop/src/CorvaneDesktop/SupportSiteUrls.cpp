/*
 * Builds support and partner web addresses from configured hosts, with built-in ones where the
 * configuration is empty. Three of the four builders hand their variable, default and path to
 * InAppLink, which joins host, path and query and then fills in the language and campaign values.
 * The identity-protection address skips that step.
 */
#include "CorvaneDesktop/SupportSiteUrls.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/UtmParameters.h"
#include "Localization/ILocale.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

#include <boost/format.hpp>

#include <exception>

namespace CorvaneDesktop {

namespace {

const wchar_t* const Query =
    L"?source=inapp&culture=%1%&utm_source=%2%&utm_medium=%3%&utm_campaign=%4%";

// The configured host, without the slash that ends it, so that the path joins it once.
std::wstring Host(const wchar_t* variable, const wchar_t* fallback) {
    std::wstring host = SystemHelper::Environment::Variable(variable);
    // The fallback is chosen before the slashes are cut, so either kind of host is trimmed:
    // "host//" becomes "host", and the path brings its own leading slash.
    if (host.empty()) host = fallback;
    while (!host.empty() && host.back() == L'/') host.pop_back();
    return host;
}

std::wstring Culture() {
    const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector();
    if (!director) return L"en";
    const boost::intrusive_ptr<Localization::ILocale> locale = director->CurrentLocale();
    return locale ? StringHelper::ToWide(locale->Code()) : L"en";
}

std::wstring InAppLink(const char* function, const wchar_t* variable, const wchar_t* fallback, const wchar_t* path) {
    // Declared outside the try so that it can be returned after a failure: empty if the host could
    // not be read, or host, path and query with the placeholders unfilled if a later step threw.
    std::wstring address;
    try {
        address = Host(variable, fallback) + path + Query;
        const std::wstring culture = Culture();
        // Arguments fill the placeholders by position, so their order must follow Query: culture
        // is %1%, partner %2%, medium %3%, campaign %4%.
        address = (boost::wformat(address) % culture % UtmParameters::Partner() % UtmParameters::Medium() %
                   UtmParameters::Campaign())
                      .str();
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    return address;
}

const wchar_t* const SupportSite = L"CORVANE_SUPPORT_SITE";
const wchar_t* const DefaultSupportSite = L"http://support.tallomir.example";

}  // namespace

std::wstring FaqUrl::Url() {
    return InAppLink("CorvaneDesktop::FaqUrl::Url", SupportSite, DefaultSupportSite,
                     L"/mytallomir/support/supportcenter/technicalproblems/faq/");
}

std::wstring SoftwareManualUrl::Url() {
    return InAppLink("CorvaneDesktop::SoftwareManualUrl::Url", SupportSite, DefaultSupportSite,
                     L"/mytallomir/support/supportcenter/product_manuals");
}

std::wstring TallomirForumUrl::Url() {
    return InAppLink("CorvaneDesktop::TallomirForumUrl::Url", L"CORVANE_SUPPORT_FORUMS",
                     L"http://forums.tallomir.example", L"/index.php");
}

std::wstring IdentityProtectionUrl::Url() {
    // A configured value is returned unchanged, closing slash included, and an exception goes on
    // to the caller.
    const std::wstring configured = SystemHelper::Environment::Variable(L"CORVANE_IDENTITY_PROTECTION_SITE");
    return configured.empty() ? L"http://www.identity-partner.example/" : configured;
}

}  // namespace CorvaneDesktop
