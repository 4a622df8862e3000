#include "TrustedHosts.h"

#include "StringHelper/StringHelper.h"

#include <cstdlib>
#include <iterator>

namespace CorvaneWebProtection {

namespace {

// All under reserved names that reach no one.
const wchar_t* const MakerHosts[] = {
    L"tallomir.example",          L"www.tallomir.example",
    L"store.tallomir.example",    L"support.tallomir.example",
    L"forum.tallomir.example",    L"download.tallomir.example",
    L"update.tallomir.example",   L"updates.tallomir.example",
    L"license.tallomir.example",  L"activation.tallomir.example",
    L"account.tallomir.example",  L"news.tallomir.example",
    L"feedback.tallomir.example", L"stats.tallomir.example",
    L"promo.tallomir.example",    L"malwareurls.tallomir.example",
};
const wchar_t* const VendorUpgradeHost = L"upgrade.veltragard.example";
const wchar_t* const DefaultCloudLookupHost = L"nimbus.veltragard.example";
const wchar_t* const FurtherHosts[] = {
    L"payments.ostrelle.example",
    L"cdn.ostrelle.example",
    L"maps.quillon.example",
    L"docs.quillon.example",
};
// The maker's company page on a social network.
const wchar_t* const SocialPage = L"social.brennick.example/company/tallomir";

const std::wstring Www = L"www.";

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TrustedHosts::TrustedHosts(const std::wstring& cloudLookupHost) : cloudLookupHost_(cloudLookupHost) {
    hosts_.insert(std::begin(MakerHosts), std::end(MakerHosts));
    hosts_.insert(VendorUpgradeHost);
    hosts_.insert(cloudLookupHost_);
    hosts_.insert(std::begin(FurtherHosts), std::end(FurtherHosts));
    hosts_.insert(SocialPage);
}

std::wstring TrustedHosts::CloudLookupHost() {
    if (const char* host = std::getenv("CORVANE_WEB_CLOUD_LOOKUP_HOST"); host && *host)
        return StringHelper::ToWide(host);
    return DefaultCloudLookupHost;
}

bool TrustedHosts::Skips(const std::wstring& url) const {
    if (hosts_.empty()) return false;
    const std::wstring trimmed = url.compare(0, Www.size(), Www) == 0 ? url.substr(Www.size()) : url;
    std::wstring host = trimmed.substr(0, trimmed.find(L'/'));
    host = host.substr(0, host.find(L':'));
    // The same without cutting "www.", for the entries that begin with it.
    std::wstring fullHost = url.substr(0, url.find(L'/'));
    fullHost = fullHost.substr(0, fullHost.find(L':'));

    if (host == cloudLookupHost_ || EndsWith(host, L"." + cloudLookupHost_)) return true;
    for (const std::wstring& entry : hosts_) {
        if (entry.find(L'/') == std::wstring::npos) {
            if (host == entry || fullHost == entry) return true;
            continue;
        }
        if (trimmed.compare(0, entry.size(), entry) != 0) continue;
        if (trimmed.size() == entry.size() || trimmed[entry.size()] == L'/' || trimmed[entry.size()] == L'?')
            return true;
    }
    return false;
}

}  // namespace CorvaneWebProtection
