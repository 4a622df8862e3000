/*
 * Forwards each call unchanged to the class of the same name in CorvaneCommon, so an address has
 * to be changed there for both programs to agree.
 */
#include "CorvaneDesktop/MakerSiteUrl.h"

#include "CorvaneClient/CorvaneCommon/MakerSiteUrl.h"

namespace CorvaneDesktop {

// The addresses the tray builds too.
std::wstring MakerSiteUrl::HomePage() { return CorvaneCommon::MakerSiteUrl::HomePage(); }

std::wstring MakerSiteUrl::Create(const std::wstring& source) { return CorvaneCommon::MakerSiteUrl::Create(source); }

std::wstring MakerSiteUrl::Create(const std::wstring& page, const std::wstring& source) {
    return CorvaneCommon::MakerSiteUrl::Create(page, source);
}

}  // namespace CorvaneDesktop
