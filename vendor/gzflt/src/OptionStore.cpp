/*
 * Keeps numeric options in one map and exclusion entries in sets keyed by the option that adds to
 * them, all behind one lock. Numbers enter through Set, which also carries out the commands some
 * of them stand for, such as emptying a list; texts enter through SetText, which checks and
 * converts them before it takes the lock. The Excluded queries then match a path, extension or
 * program against those sets. The lock is not recursive, so a method that holds it reads the maps
 * directly and does not call another locking method.
 */
#include "OptionStore.h"

#include "StringHelper/StringHelper.h"
#include "VendorSdk/Minifilter.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include <cerrno>
#include <cstring>

namespace Gzflt {

namespace {

// The gate for Set and Get. The options that carry a text are not listed, so both answer -EINVAL
// for them; those go through SetText.
bool KnownNumber(std::uint32_t option) {
    switch (option) {
        case GZFLT_OPTION_CLEAR_SCAN_CACHE:
        case GZFLT_OPTION_SCAN_FILES:
        case GZFLT_OPTION_SCAN_NETWORK_FILES:
        case GZFLT_OPTION_FILE_SELF_PROTECTION:
        case GZFLT_OPTION_FILTER_ALLOW_UNLOAD:
        case GZFLT_OPTION_CLEAR_NETWORK_SCAN_CACHE:
        case GZFLT_OPTION_39:
        case GZFLT_OPTION_41:
        case GZFLT_OPTION_PROTECT_PROCESS_PID:
        case GZFLT_OPTION_REMOVE_PROTECT_PROCESS_PID:
        case GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON:
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL:
        case GZFLT_OPTION_EXCLUDE_EXT_NET_ON:
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_NET:
        case GZFLT_OPTION_EXCLUDE_PATH_ON:
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST:
        case GZFLT_OPTION_MAX_FILE_SIZE:
        case GZFLT_OPTION_START_WORKER_THREADS:
        case GZFLT_OPTION_START_REQUEST_THREADS:
        case GZFLT_OPTION_SCAN_FAILED:
        case GZFLT_OPTION_TRUST_PROCESS_GROUP:
            return true;
        default:
            return false;
    }
}

// The list an adding or removing text option works on, or 0 for an option that is not a text.
std::uint32_t ListOf(std::uint32_t option, bool* add) {
    *add = true;
    // Each adding option's own number is the key of its list, so adding and removing reach the
    // same set.
    switch (option) {
        case GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL:
        case GZFLT_OPTION_ADD_EXCLUDE_EXT_NET:
        case GZFLT_OPTION_ADD_EXCLUDE_PATH:
        case GZFLT_OPTION_ADD_PROTECTED_FOLDER:
        case GZFLT_OPTION_EXCLUDE_PROGRAMS:
            return option;
        case GZFLT_OPTION_REMOVE_EXCLUDE_EXT_LOCAL:
        case GZFLT_OPTION_REMOVE_EXCLUDE_EXT_NET:
        case GZFLT_OPTION_REMOVE_EXCLUDE_PATH:
        case GZFLT_OPTION_REMOVE_PROTECTED_FOLDER:
            *add = false;
            // Relies on every removing option being numbered one above its adding option; an
            // option added here must keep that pairing.
            return option - 1;
        default:
            return 0;
    }
}

// What Value reports for an option that was never set. The exclusion queries treat a missing
// switch as on by themselves, so a changed default for one of the three switches must be changed
// there too.
std::uint64_t DefaultOf(std::uint32_t option) {
    // The lists apply until the module switches them off; files are watched only once it says so (option 14).
    switch (option) {
        case GZFLT_OPTION_SCAN_NETWORK_FILES:
        case GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON:
        case GZFLT_OPTION_EXCLUDE_EXT_NET_ON:
        case GZFLT_OPTION_EXCLUDE_PATH_ON:
            return 1;
        default:
            return 0;
    }
}

// Extensions compare without one leading dot and in ASCII lower case.
std::string ExtensionKey(std::string extension) {
    // Only one dot goes, so ".gz" and "gz" give the same key, and "." gives an empty one, which
    // SetText drops.
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    boost::algorithm::to_lower(extension, std::locale::classic());
    return extension;
}

}  // namespace

// The number is stored even when it is a command, so Get returns the last value written. Process
// ids also collect in a set, since values_ holds just the latest one.
std::int32_t OptionStore::Set(std::uint32_t option, std::uint64_t value) {
    if (!KnownNumber(option)) return -EINVAL;
    std::lock_guard<std::mutex> guard(lock_);
    values_[option] = value;
    const bool clear = value != 0;
    switch (option) {
        case GZFLT_OPTION_PROTECT_PROCESS_PID:
            protectedProcesses_.insert(static_cast<std::int32_t>(value));
            break;
        case GZFLT_OPTION_REMOVE_PROTECT_PROCESS_PID:
            protectedProcesses_.erase(static_cast<std::int32_t>(value));
            break;
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL:
            // Any value but 0 empties the list; 0 is stored and leaves the entries alone.
            if (clear) lists_.erase(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL);
            break;
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_NET:
            if (clear) lists_.erase(GZFLT_OPTION_ADD_EXCLUDE_EXT_NET);
            break;
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST:
            if (clear) lists_.erase(GZFLT_OPTION_ADD_EXCLUDE_PATH);
            break;
        default:
            break;
    }
    return 0;
}

// Everything is checked and converted before the lock is taken, so a refused text leaves the lists
// untouched and readers don't wait for the conversion.
std::int32_t OptionStore::SetText(std::uint32_t option, const void* data, std::uint32_t length) {
    bool add = true;
    const std::uint32_t list = ListOf(option, &add);
    if (list == 0) return -EINVAL;
    // The length counts bytes, two per UTF-16 unit with the terminator included: "gz" arrives as
    // 6. A length of 2 is the terminator alone, an empty text.
    if (!data || length < 2 || length % 2 != 0 || length > GZFLT_MAX_OPTION_TEXT_BYTES) return -EINVAL;
    std::u16string units(length / 2, u'\0');
    // Copied bytewise, so data needs no particular alignment.
    std::memcpy(&units[0], data, length);
    if (units.back() != u'\0') return -EINVAL;
    units.pop_back();

    // The excluded programs come as one text of NUL-separated paths that replaces the list; the others add or
    // remove one entry.
    std::vector<std::string> entries;
    std::size_t start = 0;
    // The bound includes units.size(): an empty text, or one ending in a separator, still gives a
    // last, empty part, for which substr is valid. "/a", NUL, "/b" gives a part at 0 and one at 3.
    while (start <= units.size()) {
        const std::size_t end = option == GZFLT_OPTION_EXCLUDE_PROGRAMS ? units.find(u'\0', start) : units.npos;
        const std::u16string part = units.substr(start, end == units.npos ? units.npos : end - start);
        std::string text = StringHelper::ToNarrow(StringHelper::FromUtf16(part.data(), part.size()));
        if (list == GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL || list == GZFLT_OPTION_ADD_EXCLUDE_EXT_NET)
            text = ExtensionKey(text);
        // Empty parts are skipped, so doubled separators among the programs do no harm.
        if (!text.empty()) entries.push_back(text);
        if (end == units.npos) break;
        start = end + 1;
    }
    // An empty text is refused for single entries, but for the programs it is the way to empty the
    // list.
    if (option != GZFLT_OPTION_EXCLUDE_PROGRAMS && entries.empty()) return -EINVAL;

    std::lock_guard<std::mutex> guard(lock_);
    std::set<std::string>& target = lists_[list];
    // Cleared and refilled under the same lock, so no reader sees the list half replaced.
    if (option == GZFLT_OPTION_EXCLUDE_PROGRAMS) target.clear();
    for (const std::string& entry : entries) {
        if (add)
            target.insert(entry);
        else
            target.erase(entry);
    }
    return 0;
}

std::int32_t OptionStore::Get(std::uint32_t option, std::uint64_t* value) {
    if (!value || !KnownNumber(option)) return -EINVAL;
    *value = Value(option);
    return 0;
}

// Does not check the option's number: an unknown one that was never set reads as 0.
std::uint64_t OptionStore::Value(std::uint32_t option) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = values_.find(option);
    return found == values_.end() ? DefaultOf(option) : found->second;
}

std::vector<std::string> OptionStore::List(std::uint32_t option) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = lists_.find(option);
    return found == lists_.end() ? std::vector<std::string>()
                                 : std::vector<std::string>(found->second.begin(), found->second.end());
}

std::vector<std::int32_t> OptionStore::ProtectedProcesses() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::vector<std::int32_t>(protectedProcesses_.begin(), protectedProcesses_.end());
}

bool OptionStore::ExcludedExtension(const std::string& path, bool network) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.d/file" has no extension. "/a/x.tar.GZ"
    // yields "gz", and "/a/.profile" counts as having the extension "profile".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = ExtensionKey(path.substr(dot));
    const std::uint32_t on = network ? GZFLT_OPTION_EXCLUDE_EXT_NET_ON : GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON;
    const std::uint32_t list = network ? GZFLT_OPTION_ADD_EXCLUDE_EXT_NET : GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL;
    std::lock_guard<std::mutex> guard(lock_);
    const auto enabled = values_.find(on);
    // The switch is off only when it was set to 0; a missing value means on.
    if (enabled != values_.end() && enabled->second == 0) return false;
    const auto found = lists_.find(list);
    return found != lists_.end() && found->second.count(extension) != 0;
}

bool OptionStore::ExcludedPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto enabled = values_.find(GZFLT_OPTION_EXCLUDE_PATH_ON);
    if (enabled != values_.end() && enabled->second == 0) return false;
    const auto found = lists_.find(GZFLT_OPTION_ADD_EXCLUDE_PATH);
    if (found == lists_.end()) return false;
    // Taken by copy because the trailing slashes are cut off for the comparison, while the set
    // keeps the entry as given.
    for (std::string excluded : found->second) {
        while (excluded.size() > 1 && excluded.back() == '/') excluded.pop_back();
        // The added slash makes whole components match: "/data" covers "/data/x" but not
        // "/database". The root needs its own test, since "/" plus a slash would match no ordinary
        // path.
        if (path == excluded || excluded == "/" || boost::algorithm::starts_with(path, excluded + "/")) return true;
    }
    return false;
}

bool OptionStore::HasExclusions(bool network) {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::uint32_t list : {GZFLT_OPTION_ADD_EXCLUDE_PATH,
                               network ? GZFLT_OPTION_ADD_EXCLUDE_EXT_NET : GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL}) {
        const auto found = lists_.find(list);
        // A list can exist and be empty, once its last entry was removed, so finding the key is
        // not enough.
        if (found != lists_.end() && !found->second.empty()) return true;
    }
    return false;
}

bool OptionStore::HasExcludedPrograms() {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = lists_.find(GZFLT_OPTION_EXCLUDE_PROGRAMS);
    return found != lists_.end() && !found->second.empty();
}

bool OptionStore::ExcludedProgram(const std::string& program) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = lists_.find(GZFLT_OPTION_EXCLUDE_PROGRAMS);
    return found != lists_.end() && found->second.count(program) != 0;
}

// Only answers the question; the caller does the clearing. The two clear commands count with the
// value 1 alone, the other options listed with any value, even one that changes nothing.
bool OptionStore::ClearsCache(std::uint32_t option, std::uint64_t value) {
    switch (option) {
        case GZFLT_OPTION_CLEAR_SCAN_CACHE:
        case GZFLT_OPTION_CLEAR_NETWORK_SCAN_CACHE:
            return value == 1;
        case GZFLT_OPTION_SCAN_FILES:
        case GZFLT_OPTION_MAX_FILE_SIZE:
        case GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON:
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL:
        case GZFLT_OPTION_EXCLUDE_EXT_NET_ON:
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_NET:
        case GZFLT_OPTION_EXCLUDE_PATH_ON:
        case GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST:
        case GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL:
        case GZFLT_OPTION_REMOVE_EXCLUDE_EXT_LOCAL:
        case GZFLT_OPTION_ADD_EXCLUDE_EXT_NET:
        case GZFLT_OPTION_REMOVE_EXCLUDE_EXT_NET:
        case GZFLT_OPTION_ADD_EXCLUDE_PATH:
        case GZFLT_OPTION_REMOVE_EXCLUDE_PATH:
        case GZFLT_OPTION_EXCLUDE_PROGRAMS:
            return true;
        default:
            return false;
    }
}

}  // namespace Gzflt
