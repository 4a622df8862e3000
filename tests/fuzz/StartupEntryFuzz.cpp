// The quick scan's readers of start-up entries and of the kernel's maps lines: every entry a user may write in a
// home (autostart entries, units, profiles) and every mapped file name a user's process can give are outside bytes.
// Byte 0 picks the reader; the rest is the text. Whatever a reader gives back stays within the text's bounds: no
// word longer than the text, and no more words than it has bytes.

#include "RunningPrograms.h"
#include "StartupEntries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace CorvaneScanner::Detail;

void Check(const std::vector<std::string>& words, const std::string& text) {
    if (words.size() > text.size() + 1) std::abort();
    for (const std::string& word : words)
        if (word.size() > text.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    using Reader = std::vector<std::string> (*)(const std::string&);
    static const Reader readers[] = {
        [](const std::string& t) { return UnitPrograms(t); },
        [](const std::string& t) { return DesktopEntryPrograms(t); },
        [](const std::string& t) { return CrontabPrograms(t, true); },
        [](const std::string& t) { return CrontabPrograms(t, false); },
        [](const std::string& t) { return ProfileSourcedFiles(t); },
        [](const std::string& t) {
            // Each account's name and home, as the words to check.
            std::vector<std::string> words;
            for (const HomeAccount& account : HomeAccounts(t)) {
                if (account.home.empty() || account.home.front() != '/') std::abort();
                words.push_back(account.name);
                words.push_back(account.home);
            }
            if (words.size() / 2 != HomeFolders(t).size()) std::abort();
            return words;
        },
        [](const std::string& t) { return SplitUnitCommand(t); },
        [](const std::string& t) { return SplitDesktopCommand(t); },
        [](const std::string& t) { return PlainShellWords(t); },
    };
    const std::size_t pick = data[0] % (std::size(readers) + 1);
    if (pick < std::size(readers)) {
        Check(readers[pick](text), text);
        return 0;
    }
    // Maps lines, one a line.
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (const auto mapping = ParseMapsLine(rest.substr(0, end)))
            if (mapping->path.size() > text.size() || mapping->range.size() > text.size()) std::abort();
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return 0;
}
