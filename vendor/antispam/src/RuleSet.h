#pragma once

#include "TextMatch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace AntispamEngine {

// What one message earned.
struct Verdict {
    std::int32_t flags = 0;  // BDANTISPAM_FLAG_*
    std::int32_t points = 0;
    std::vector<std::string> links;  // the first ReportedLinks links
};

// One parsed "antispam.rules". Immutable once made, so scans share it without a lock.
class RuleSet {
  public:
    static constexpr std::size_t ReportedLinks = 100;

    // Null, with the line's number and what is wrong in `error`, when a line does not parse.
    static std::shared_ptr<const RuleSet> Parse(const std::string& content, std::string& error);

    // Spam when the points reach `threshold`.
    Verdict Judge(std::string_view raw, std::int32_t threshold) const;

  private:
    struct HeaderRule {
        std::string field;  // lower case
        std::int32_t points;
        VendorRuleText::Needle text;
    };
    struct BodyRule {
        std::int32_t points;
        VendorRuleText::Needle text;
    };
    struct HostRule {
        std::int32_t points;
        std::string domain;
    };

    std::vector<HeaderRule> headerRules_;
    std::vector<BodyRule> bodyRules_;
    std::vector<HostRule> urlHostRules_;
    std::vector<std::string> phishingHosts_;
    std::vector<VendorRuleText::Needle> malwareTexts_;
};

}  // namespace AntispamEngine
