#include "PhishingList.h"

#include "RuleFile.h"

#include <algorithm>

namespace OnlineThreatsEngine {

std::shared_ptr<const PhishingList> PhishingList::Parse(const std::string& content, std::string& error) {
    auto list = std::make_shared<PhishingList>();
    for (const VendorRuleText::RuleLine& line : VendorRuleText::RuleLines(content)) {
        std::string rest = line.text, keyword, word;
        VendorRuleText::TakeWord(rest, keyword);
        bool parsed = false;
        if (keyword == "host" || keyword == "url") {
            parsed = VendorRuleText::TakeWord(rest, word) && rest.empty();
            if (parsed)
                (keyword == "host" ? list->hosts_ : list->prefixes_).push_back(VendorRuleText::LowerAscii(word));
        } else if (keyword == "content") {
            parsed = !rest.empty();
            if (parsed) list->contents_.emplace_back(rest);
        }
        if (!parsed) {
            error = "line " + std::to_string(line.number) + " does not parse: " + line.text;
            return nullptr;
        }
    }
    return list;
}

std::uint32_t PhishingList::Judge(std::string_view page, std::string_view url) const {
    const std::string host = VendorRuleText::UrlHost(url);
    if (!host.empty() && std::any_of(hosts_.begin(), hosts_.end(), [&](const std::string& domain) {
            return VendorRuleText::HostInDomain(host, domain);
        }))
        return 1;
    if (std::any_of(prefixes_.begin(), prefixes_.end(), [&](const std::string& prefix) {
            return url.size() >= prefix.size() && VendorRuleText::LowerAscii(url.substr(0, prefix.size())) == prefix;
        }))
        return 1;
    if (std::any_of(contents_.begin(), contents_.end(),
                    [&](const VendorRuleText::Needle& text) { return text.In(page); }))
        return 1;
    return 0;
}

}  // namespace OnlineThreatsEngine
