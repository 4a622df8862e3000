// Which addresses go unchecked.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "TrustedHosts.h"

#include <gtest/gtest.h>

namespace WebProtectionTests {
namespace {

using CorvaneWebProtection::TrustedHosts;

TEST(TrustedHosts, SkipsTrustedHostsTheCloudLookupDomainAndThePageButNothingThatOnlyBeginsLikeThem) {
    // The host given here matches itself and any name that ends in it after a dot:
    // "a.b.nimbus.veltragard.example:443" is skipped, "xnimbus.veltragard.example" is not.
    const TrustedHosts hosts(L"nimbus.veltragard.example");
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"store.tallomir.example/cart", true},
        {L"www.store.tallomir.example/cart", true},
        {L"store.tallomir.example:8080/cart", true},
        {L"www.store.tallomir.example:8080", true},
        {L"www.tallomir.example/", true},
        {L"tallomir.example", true},
        {L"store.tallomir.example.evil.example/cart", false},
        {L"store.tallomir.examplex/", false},
        {L"evil.example/store.tallomir.example", false},
        {L"user@store.tallomir.example/", false},
        {L"Store.Tallomir.example/", false},
        {L"nimbus.veltragard.example/lookup", true},
        {L"a.b.nimbus.veltragard.example:443/lookup", true},
        {L"xnimbus.veltragard.example/lookup", false},
        {L"social.brennick.example/company/tallomir", true},
        {L"www.social.brennick.example/company/tallomir/about", true},
        {L"social.brennick.example/company/tallomir?tab=1", true},
        {L"social.brennick.example/company/tallomirx", false},
        {L"social.brennick.example/", false},
        {L"", false},
    };
    for (const auto& [url, skipped] : cases)
        EXPECT_EQ(hosts.Skips(url), skipped) << std::string(url, url + wcslen(url));
    // Built without a host, the object does not skip even a store address that is skipped above.
    EXPECT_FALSE(TrustedHosts().Skips(L"store.tallomir.example/"));
}

TEST(TrustedHosts, TheCloudLookupHostIsASetting) {
    {
        CorvaneTestSupport::ScopedEnvironment setting("CORVANE_WEB_CLOUD_LOOKUP_HOST", "lookup.test.example");
        EXPECT_EQ(TrustedHosts::CloudLookupHost(), L"lookup.test.example");
        EXPECT_TRUE(TrustedHosts(TrustedHosts::CloudLookupHost()).Skips(L"eu.lookup.test.example/q"));
    }
    // Taking the variable away, rather than relying on it being unset, keeps the default testable
    // on a machine that sets it.
    CorvaneTestSupport::ScopedEnvironment unset("CORVANE_WEB_CLOUD_LOOKUP_HOST", std::nullopt);
    EXPECT_EQ(TrustedHosts::CloudLookupHost(), L"nimbus.veltragard.example");
}

}  // namespace
}  // namespace WebProtectionTests
