#pragma once

#include <set>
#include <string>

namespace CorvaneWebProtection {

// The sites whose traffic is never checked: the maker's own sites and services, the engine vendor's upgrade and
// cloud-lookup hosts, a few further sites, and one page given as a host and a path. Filled once, then only read,
// from any number of threads.
class TrustedHosts {
  public:
    // Empty: skips nothing.
    TrustedHosts() = default;
    // The standard entries, with the given cloud-lookup host in place of the default.
    explicit TrustedHosts(const std::wstring& cloudLookupHost);

    // Whether a message for the address ("host[:port]/path", as HttpMessage::Url gives it) goes unchecked: its host,
    // without a port and a leading "www.", is the cloud-lookup host or one of its sub-domains, or equals a trusted
    // host; or the address, without a leading "www.", begins with the page entry followed by "/", "?" or its end.
    // Letter case counts.
    bool Skips(const std::wstring& url) const;

    // CORVANE_WEB_CLOUD_LOOKUP_HOST when set, else the built-in one.
    static std::wstring CloudLookupHost();

  private:
    std::set<std::wstring> hosts_;
    std::wstring cloudLookupHost_;
};

}  // namespace CorvaneWebProtection
