/*
 * Turns an address into a bare host name and looks up the categories listed for that name and its
 * parent domains. Each lookup takes the mutex and runs Refresh, which compares the file's time and
 * size with the remembered ones and has Load rebuild the table when they differ. Refresh and Load
 * take no lock themselves, so they must run with the mutex held.
 */
#include "HostCategories.h"

#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace CorvaneParentalControl {
namespace Detail {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One line into its host and categories; false when it does not parse.
bool ParseLine(std::string line, std::string& host, Categories& categories) {
    for (char& c : line)
        if (c == ',') c = ' ';
    std::istringstream words(line);
    if (!(words >> host)) return false;
    host = Lower(host);
    if (host.find_first_of("/:@") != std::string::npos) return false;
    bool any = false;
    for (std::string word; words >> word; any = true) {
        // At most two digits pass, so the number is 0 to 99 and neither stoi nor set can throw;
        // "100" fails the whole line. Categories set before a bad word stay in the output, which
        // Load then discards.
        if (word.size() > 2 || word.find_first_not_of("0123456789") != std::string::npos) return false;
        categories.set(static_cast<std::size_t>(std::stoi(word)));
    }
    return any;
}

}  // namespace

std::string HostCategories::HostOf(const std::wstring& address) {
    std::string host = Lower(StringHelper::ToNarrow(address));
    if (const std::size_t scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // One colon ends the name and starts the port; more are an IPv6 address without brackets.
    if (const std::size_t colon = host.find(':');
        colon != std::string::npos && host.find(':', colon + 1) == std::string::npos)
        host.erase(colon);
    return host;
}

HostCategories::HostCategories(boost::filesystem::path file) : file_(std::move(file)) {}

boost::filesystem::path HostCategories::DefaultPath() {
    return CorvaneCommon::DataFolder() / "Options" / "ParentalControlHosts.txt";
}

Categories HostCategories::Of(const std::string& host) {
    std::lock_guard<std::mutex> lock(mutex_);
    Refresh();
    Categories categories;
    // Drops one leading label per round: "a.example.com" is looked up as it is, then as
    // "example.com", then as "com", and the categories of all matches are joined.
    for (std::string name = Lower(host); !name.empty();) {
        if (const auto found = hosts_.find(name); found != hosts_.end()) categories |= found->second;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) break;
        name.erase(0, dot + 1);
    }
    return categories;
}

void HostCategories::Refresh() {
    struct stat status {};
    if (::stat(file_.c_str(), &status) != 0) {
        // No file: no host has a category, until one appears.
        if (read_) hosts_.clear();
        read_ = true;
        // Zeroed so that a file with content appearing later differs from the remembered state and
        // is loaded.
        modified_ = {};
        size_ = 0;
        return;
    }
    const bool changed = !read_ || status.st_mtim.tv_sec != modified_.tv_sec ||
                         status.st_mtim.tv_nsec != modified_.tv_nsec ||
                         static_cast<std::uintmax_t>(status.st_size) != size_;
    if (!changed) return;
    read_ = true;
    modified_ = status.st_mtim;
    size_ = static_cast<std::uintmax_t>(status.st_size);
    Load();
}

void HostCategories::Load() {
    hosts_.clear();
    std::ifstream file(file_.string());
    std::size_t number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string host;
        Categories categories;
        if (!ParseLine(line, host, categories)) {
            CORVANE_LOG(L"CorvaneParentalControl", Logger::LevelWarning,
                        L"Skipped line " << number << L" of " << StringHelper::ToWide(file_.string()));
            continue;
        }
        // Lines for the same host add up: "example.com 3" and "example.com 7" give it both
        // categories.
        hosts_[host] |= categories;
    }
}

}  // namespace Detail
}  // namespace CorvaneParentalControl
