/*
 * Parses rule lines into lists by kind and judges a message against them. Judge splits the message
 * once, then tests the rules on its parts. Header, body and url-host rules add points, while
 * phishing hosts and malware texts set their flags whatever the points are. The result owns its
 * links, so it may outlive the message text.
 */
#include "RuleSet.h"

#include "Message.h"
#include "RuleFile.h"
#include "VendorSdk/Antispam.h"

#include <algorithm>

namespace AntispamEngine {

namespace {

// Links are judged up to this many a message, so a message of links cannot make judging slow.
constexpr std::size_t JudgedLinks = 10000;

// Each text is searched separately, so a needle split between two parts is not found.
bool InAny(const VendorRuleText::Needle& needle, std::string_view first, const std::vector<std::string>& rest) {
    if (needle.In(first)) return true;
    return std::any_of(rest.begin(), rest.end(), [&](const std::string& text) { return needle.In(text); });
}

}  // namespace

std::shared_ptr<const RuleSet> RuleSet::Parse(const std::string& content, std::string& error) {
    auto rules = std::make_shared<RuleSet>();
    for (const VendorRuleText::RuleLine& line : VendorRuleText::RuleLines(content)) {
        std::string rest = line.text, keyword, word;
        // The result needs no check, since RuleLines yields lines that are trimmed and not empty.
        VendorRuleText::TakeWord(rest, keyword);
        std::int32_t points = 0;
        bool parsed = false;
        if (keyword == "header") {
            std::string field;
            parsed = VendorRuleText::TakeWord(rest, field) && VendorRuleText::TakeWord(rest, word) &&
                     VendorRuleText::ParseNumber(word, points) && !rest.empty();
            if (parsed) {
                // "header Subject: 4 free money" becomes field "subject", 4 points and the text
                // "free money". The lower case is needed because ReadMessage stores names that way
                // and Judge compares them exactly.
                if (field.back() == ':') field.pop_back();
                rules->headerRules_.push_back(
                    HeaderRule{VendorRuleText::LowerAscii(field), points, VendorRuleText::Needle(rest)});
            }
        } else if (keyword == "body") {
            parsed = VendorRuleText::TakeWord(rest, word) && VendorRuleText::ParseNumber(word, points) && !rest.empty();
            if (parsed) rules->bodyRules_.push_back(BodyRule{points, VendorRuleText::Needle(rest)});
        } else if (keyword == "url-host") {
            // The points must be parsed before the second TakeWord, which overwrites word with the
            // domain.
            parsed = VendorRuleText::TakeWord(rest, word) && VendorRuleText::ParseNumber(word, points) &&
                     VendorRuleText::TakeWord(rest, word) && rest.empty();
            if (parsed) rules->urlHostRules_.push_back(HostRule{points, word});
        } else if (keyword == "phishing-host") {
            parsed = VendorRuleText::TakeWord(rest, word) && rest.empty();
            if (parsed) rules->phishingHosts_.push_back(word);
        } else if (keyword == "malware-text") {
            parsed = !rest.empty();
            if (parsed) rules->malwareTexts_.emplace_back(rest);
        }
        if (!parsed) {
            error = "line " + std::to_string(line.number) + " does not parse: " + line.text;
            // One bad line rejects the whole list, including the rules already parsed from it.
            return nullptr;
        }
    }
    return rules;
}

Verdict RuleSet::Judge(std::string_view raw, std::int32_t threshold) const {
    const Message message = ReadMessage(raw);
    Verdict verdict;

    for (const HeaderRule& rule : headerRules_) {
        // A rule adds its points once, however many fields match. Points may be negative: 8 and -3
        // make 5, which stays below a threshold of 6.
        const bool found = std::any_of(message.headers.begin(), message.headers.end(), [&](const auto& header) {
            return header.first == rule.field && rule.text.In(header.second);
        });
        if (found) verdict.points += rule.points;
    }
    for (const BodyRule& rule : bodyRules_)
        if (InAny(rule.text, message.body, message.texts)) verdict.points += rule.points;

    std::vector<std::string> links;
    VendorRuleText::FindLinks(message.body, JudgedLinks, links);
    for (const std::string& text : message.texts) VendorRuleText::FindLinks(text, JudgedLinks, links);
    std::vector<std::string> hosts;
    hosts.reserve(links.size());
    for (const std::string& link : links) hosts.push_back(VendorRuleText::UrlHost(link));

    const auto anyHostIn = [&](const std::string& domain) {
        return std::any_of(hosts.begin(), hosts.end(),
                           [&](const std::string& host) { return VendorRuleText::HostInDomain(host, domain); });
    };
    for (const HostRule& rule : urlHostRules_)
        if (anyHostIn(rule.domain)) verdict.points += rule.points;
    if (std::any_of(phishingHosts_.begin(), phishingHosts_.end(), anyHostIn)) verdict.flags |= BDANTISPAM_FLAG_PHISHING;
    // Malware texts are searched in the whole raw message, headers included, unlike body rules.
    if (std::any_of(malwareTexts_.begin(), malwareTexts_.end(),
                    [&](const VendorRuleText::Needle& text) { return InAny(text, raw, message.texts); }))
        verdict.flags |= BDANTISPAM_FLAG_MALWARE;
    // This has to come after the last rule that adds points; reaching the threshold exactly is
    // enough.
    if (verdict.points >= threshold) verdict.flags |= BDANTISPAM_FLAG_SPAM;

    // Cut after the hosts were judged, so links beyond the first 100 still count for the host
    // rules.
    if (links.size() > ReportedLinks) links.resize(ReportedLinks);
    verdict.links = std::move(links);
    return verdict;
}

}  // namespace AntispamEngine
