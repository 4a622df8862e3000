#include "ActingUser.h"

#include "VendorSdk/ThreatScanner.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace ScanEngine {

namespace {

// The most supplementary groups a user may have, as the kernel allows them.
constexpr std::size_t MostGroups = 65536;

// The numbers of the text, each of decimal digits below (uint32_t)-1 (which the system calls take as "unchanged"),
// or none when the text is not of that form.
std::optional<std::vector<std::uint32_t>> Numbers(const std::u16string& text) {
    std::vector<std::uint32_t> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(u':', start), text.size());
        if (end == start || numbers.size() == MostGroups + 2) return std::nullopt;
        std::uint64_t number = 0;
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
            number = number * 10 + static_cast<std::uint64_t>(text[i] - u'0');
            if (number >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        }
        numbers.push_back(static_cast<std::uint32_t>(number));
        start = end + 1;
    }
    return numbers;
}

}  // namespace

bool ValidActingUser(const std::u16string& text) {
    if (text.empty()) return true;
    const std::optional<std::vector<std::uint32_t>> numbers = Numbers(text);
    return numbers && numbers->size() >= 2;
}

std::optional<FileSystemHelper::UserAccess> ActingUserOf(const InstanceOptions& options) {
    const std::u16string& text = options.Text(THREAT_SCANNER_OPTION_ACTING_USER);
    const std::optional<std::vector<std::uint32_t>> numbers = text.empty() ? std::nullopt : Numbers(text);
    if (!numbers || numbers->size() < 2) return std::nullopt;
    FileSystemHelper::UserAccess access;
    access.uid = (*numbers)[0];
    access.gid = (*numbers)[1];
    access.groups.assign(numbers->begin() + 2, numbers->end());
    return access;
}

}  // namespace ScanEngine
