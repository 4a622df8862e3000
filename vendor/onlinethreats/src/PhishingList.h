#pragma once

#include "TextMatch.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OnlineThreatsEngine {

// One parsed "phishing.list". Immutable once made, so scans share it without a lock.
class PhishingList {
  public:
    // Null, with the line's number and what is wrong in `error`, when a line does not parse.
    static std::shared_ptr<const PhishingList> Parse(const std::string& content, std::string& error);

    // 1 when the URL's host lies in a listed domain, the URL begins with a listed prefix or the page holds a
    // listed text; otherwise 0.
    std::uint32_t Judge(std::string_view page, std::string_view url) const;

  private:
    std::vector<std::string> hosts_;
    std::vector<std::string> prefixes_;  // lower case
    std::vector<VendorRuleText::Needle> contents_;
};

}  // namespace OnlineThreatsEngine
