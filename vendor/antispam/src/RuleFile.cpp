/*
 * Reads regular files up to a size limit and cuts rule text into lines, words and numbers. A rule
 * list goes through RuleLines, and its parser then calls TakeWord repeatedly on the same string,
 * so that what remains after the last word is the rule's free text. ReadRegularFile, TakeWord and
 * ParseNumber return false on failure and leave their output arguments as they were.
 */
#include "RuleFile.h"

#include "FileSystemHelper/Descriptor.h"
#include "StringHelper/StringHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace VendorRuleText {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && Blank(text[begin])) ++begin;
    while (end > begin && Blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t limit, bool whole, std::string& content) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. fstat then checks the
    // type on the opened descriptor, so the check concerns the very file that is read.
    const FileSystemHelper::Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (whole && static_cast<std::uint64_t>(status.st_size) > limit) return false;
    std::string read;
    read.resize(std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), limit));
    std::size_t filled = 0;
    while (filled < read.size()) {
        const ssize_t count = ::read(file.Get(), &read[filled], read.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        // The file got shorter since fstat; the resize below drops the unfilled tail.
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    read.resize(filled);
    content.swap(read);
    return true;
}

std::string PathFromUtf16(const char16_t* path) {
    return path ? StringHelper::ToNarrow(StringHelper::FromUtf16(path)) : std::string();
}

std::vector<RuleLine> RuleLines(const std::string& content) {
    std::vector<RuleLine> lines;
    std::size_t number = 0;
    for (std::size_t begin = 0; begin < content.size();) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string::npos) end = content.size();
        // Skipped lines count too: in a list of "# list", an empty line and "body 3 prize", the
        // rule gets number 3.
        ++number;
        std::string line = content.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trimmed(line);
        if (!line.empty() && line.front() != '#') lines.push_back(RuleLine{number, line});
        begin = end + 1;
    }
    return lines;
}

bool TakeWord(std::string& rest, std::string& word) {
    std::size_t end = 0;
    while (end < rest.size() && !Blank(rest[end])) ++end;
    if (end == 0) return false;
    word = rest.substr(0, end);
    while (end < rest.size() && Blank(rest[end])) ++end;
    rest.erase(0, end);
    return true;
}

bool ParseNumber(const std::string& word, std::int32_t& number) {
    std::int32_t parsed = 0;
    const char* begin = word.data();
    // from_chars takes no plus sign, so it is stepped over: "+5" gives 5. "5x" fails because
    // parsing stops before the word's end.
    if (!word.empty() && word.front() == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size() || begin == end) return false;
    if (parsed > 1000000 || parsed < -1000000) return false;
    number = parsed;
    return true;
}

}  // namespace VendorRuleText
