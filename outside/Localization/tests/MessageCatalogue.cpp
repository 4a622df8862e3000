/*
 * Lays out a message catalogue in memory as a header, a table of key lengths and offsets, the same
 * for the translations, and then the strings; the offsets are worked out before the parts are
 * joined, so the sizes assumed must match the order written.
 */
#include "MessageCatalogue.h"

#include <cstdint>
#include <vector>

namespace LocalizationTest {

namespace {

void Put(std::string& out, std::uint32_t value) {
    // Lowest byte first on any machine: 28 becomes 1C 00 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MessageCatalogue(const std::map<std::string, std::string>& translations) {
    // The header entry (empty key) names the catalogue's character set; the map keeps the keys sorted, as the
    // format's binary search needs them.
    std::map<std::string, std::string> entries = translations;
    entries[""] = "Content-Type: text/plain; charset=UTF-8\n";
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translated = originals + 8 * count;
    // With one translation count is 2, so the tables start at 28 and 44 and the strings at 60.
    std::uint32_t offset = translated + 8 * count;

    std::string tables;
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys, values;
    for (const auto& entry : entries) {
        keys.emplace_back(static_cast<std::uint32_t>(entry.first.size()), offset);
        strings += entry.first + '\0';
        // The stored length leaves out the closing zero byte, but the offset steps over it: 10 and
        // 11 for "Quick Scan".
        offset += static_cast<std::uint32_t>(entry.first.size() + 1);
    }
    for (const auto& entry : entries) {
        values.emplace_back(static_cast<std::uint32_t>(entry.second.size()), offset);
        strings += entry.second + '\0';
        offset += static_cast<std::uint32_t>(entry.second.size() + 1);
    }
    std::string out;
    Put(out, 0x950412de);
    Put(out, 0);
    Put(out, count);
    Put(out, originals);
    Put(out, translated);
    Put(out, 0);
    Put(out, offset);
    for (const auto& key : keys) {
        Put(out, key.first);
        Put(out, key.second);
    }
    for (const auto& value : values) {
        Put(out, value.first);
        Put(out, value.second);
    }
    return out + strings;
}

}  // namespace LocalizationTest
