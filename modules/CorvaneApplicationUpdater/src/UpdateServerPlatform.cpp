/*
 * Gets one short name out of an optional JSON file and answers with an empty text when that fails.
 * LoadFromFile builds the path, leaves quietly when nothing is there, and hands the rest to
 * JsonReader::GetString, which has ReadAll fetch the bytes, parses them and picks one string
 * member. The value must then pass IsPlatformName before it is widened and returned. Both levels
 * catch std::exception, so a broken file costs a log line and looks to the caller like an absent
 * one.
 */
#include "UpdateServerPlatform.h"

#include "FileSystemHelper/Descriptor.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace CorvaneCommon {

namespace {

const wchar_t* const Component = L"CorvaneApplicationUpdater";
const char* const PlatformMember = "platform";
constexpr std::size_t MaximumPlatform = 64;

// An empty value passes, as the loop finds nothing to refuse; LoadFromFile then returns an empty
// text just as it does for a missing file.
bool IsPlatformName(const std::string& value) {
    if (value.size() > MaximumPlatform) return false;
    // The cast matters: std::isalnum is undefined for a negative char, which bytes above 127 are
    // where char is signed.
    for (const char c : value)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return true;
}

// Reads the whole file: false when it cannot be opened (a link at its end included), is no regular file, is
// empty or larger than the limit.
bool ReadAll(const boost::filesystem::path& file, std::string& content) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the S_ISREG test below
    // then refuses it. The checks use fstat on the descriptor, so they concern the very file that
    // is read.
    const FileSystemHelper::Descriptor descriptor(
        ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (descriptor.Get() < 0 || ::fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 0 || static_cast<std::size_t>(status.st_size) > JsonReader::MaximumFileSize)
        return false;
    // One byte more than the limit, so read is never asked for zero bytes and a count of 0 can
    // only mean the end of the file. It also exposes a file that grew after fstat: 65537 bytes
    // read exceed 65536 and are refused.
    std::string bytes(JsonReader::MaximumFileSize + 1, '\0');
    std::size_t total = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor.Get(), &bytes[total], bytes.size() - total);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        total += static_cast<std::size_t>(count);
        if (total > JsonReader::MaximumFileSize) return false;
    }
    if (total == 0) return false;
    bytes.resize(total);
    content.swap(bytes);
    return true;
}

}  // namespace

boost::filesystem::path UpdateServerPlatform::FilePath() { return DataFolder() / "Options" / "UpdateServer.txt"; }

std::wstring UpdateServerPlatform::LoadFromFile() {
    try {
        const boost::filesystem::path file = FilePath();
        struct stat status {};
        // Asked first because GetString logs a missing file as an error, while here its absence is
        // normal.
        if (::lstat(file.c_str(), &status) != 0) return std::wstring();
        std::string value;
        if (!JsonReader::GetString(file, PlatformMember, value)) return std::wstring();
        if (!IsPlatformName(value)) {
            // The value can be nearly as long as the file, so only its first 64 bytes go to the
            // log.
            CORVANE_LOG(Component, Logger::LevelError,
                        L"platform refused: " << StringHelper::ToWide(value.substr(0, 64)));
            return std::wstring();
        }
        return StringHelper::ToWide(value);
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return std::wstring();
    }
}

bool JsonReader::GetString(const boost::filesystem::path& file, const std::string& name, std::string& value) {
    try {
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"reading " << StringHelper::ToWide(name) << L" from " << file.wstring());
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0) {
            CORVANE_LOG(Component, Logger::LevelError, L"partner file not exists");
            return false;
        }
        std::string content;
        if (!ReadAll(file, content)) {
            CORVANE_LOG(Component, Logger::LevelError, L"couldn't read data from file");
            return false;
        }
        // With exceptions switched off, malformed text gives a discarded value, which the next
        // test catches.
        const nlohmann::json document = nlohmann::json::parse(content, nullptr, false);
        if (document.is_discarded()) {
            CORVANE_LOG(Component, Logger::LevelError, L"could't read json value");
            return false;
        }
        if (!document.is_object()) {
            CORVANE_LOG(Component, Logger::LevelError, L"the json value is not an object");
            return false;
        }
        const auto member = document.find(name);
        if (member == document.end()) {
            CORVANE_LOG(Component, Logger::LevelError, L"couldn't find " << StringHelper::ToWide(name));
            return false;
        }
        // Anything but a string throws the parser's type message.
        value = member->get<std::string>();
        return true;
    } catch (const std::exception& failure) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(failure.what()));
        return false;
    }
}

}  // namespace CorvaneCommon
