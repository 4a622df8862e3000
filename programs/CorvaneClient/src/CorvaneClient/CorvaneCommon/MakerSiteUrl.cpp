/*
 * Builds links to the maker's pages by appending the campaign query to a page address, with the
 * home page taken from the environment or a built-in default.
 */
#include "CorvaneClient/CorvaneCommon/MakerSiteUrl.h"

#include "CorvaneClient/CorvaneCommon/UtmParameters.h"
#include "SystemHelper/Environment.h"

#include <boost/format.hpp>

namespace CorvaneCommon {

std::wstring MakerSiteUrl::HomePage() {
    const std::wstring configured = SystemHelper::Environment::Variable(L"CORVANE_MAKER_SITE");
    return configured.empty() ? L"http://www.tallomir.example/" : configured;
}

std::wstring MakerSiteUrl::Create(const std::wstring& source) { return Create(HomePage(), source); }

// The query starts with "?", so page must not carry one already; source goes in as given, without
// percent-encoding.
std::wstring MakerSiteUrl::Create(const std::wstring& page, const std::wstring& source) {
    return page + (boost::wformat(L"?utm_source=%1%&utm_medium=%2%&utm_campaign=%3%") % source %
                   UtmParameters::Medium() % UtmParameters::Campaign())
                      .str();
}

}  // namespace CorvaneCommon
