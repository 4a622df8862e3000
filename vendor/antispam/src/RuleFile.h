#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading of the rule lists and of the files the engines judge, shared by the two rule-list engines.
namespace VendorRuleText {

// Reads at most `limit` bytes of a regular file, opened without following a link in its last component. With
// `whole`, a longer file is refused. False when the file cannot be opened or read, or is not a regular file.
bool ReadRegularFile(const std::string& path, std::size_t limit, bool whole, std::string& content);

// A UTF-16 path as the file system names it (lossless for any byte sequence). Empty for a null path.
std::string PathFromUtf16(const char16_t* path);

// One line of a rule list that holds a rule: blank lines and "#" comment lines are left out, a line's "\r" end
// is dropped.
struct RuleLine {
    std::size_t number;
    std::string text;
};
std::vector<RuleLine> RuleLines(const std::string& content);

// Takes the next blank-separated word from the front of `rest` and leaves the rest without its leading blanks.
bool TakeWord(std::string& rest, std::string& word);
// A whole word as a decimal number within +-1000000.
bool ParseNumber(const std::string& word, std::int32_t& number);

}  // namespace VendorRuleText
