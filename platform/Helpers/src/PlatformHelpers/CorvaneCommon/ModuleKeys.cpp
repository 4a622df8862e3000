/*
 * Looks up a named pair of key and vector in a JSON file that only its owner may access. Read
 * finds the file and ReadFrom does the work: ReadFile checks and loads the text, the JSON parser
 * splits it, and Decode turns the hexadecimal digits into bytes. A failure on this way gives an
 * empty result and a log line, at most one for each name, instead of an exception. Buffers that
 * held key text are overwritten once they are no longer needed.
 */
#include "PlatformHelpers/CorvaneCommon/ModuleKeys.h"

#include "FileSystemHelper/Descriptor.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <mutex>
#include <set>

namespace CorvaneCommon {

namespace {

constexpr std::size_t MaximumFileSize = 64 * 1024;

std::mutex loggedMutex;
// Names already reported, shared by all threads and guarded by loggedMutex. Only the name counts:
// a later, different problem with the same pair is not logged.
std::set<std::string> loggedNames;

void LogOnce(const wchar_t* component, const std::string& name, const std::string& problem) {
    {
        // The lock ends with this block, so other threads do not wait while the line is written.
        std::lock_guard<std::mutex> lock(loggedMutex);
        if (!loggedNames.insert(name).second) return;
    }
    CORVANE_LOG_FUNCTION(component, "CorvaneCommon::ModuleKeys::Read", Logger::LevelInfo,
                         L"Module key pair " << name.c_str() << L" is not available: " << problem.c_str()
                                             << L" The feature that needs it is skipped.");
}

// The writes go through a volatile pointer because a compiler may drop ordinary writes to memory
// that is not read again.
void Wipe(std::array<unsigned char, 16>& bytes) {
    volatile unsigned char* byte = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) byte[i] = 0;
}

void Wipe(std::string& text) {
    volatile char* byte = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) byte[i] = 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes exactly two digits for each byte, the high one first: "1f" gives 1 * 16 + 15 = 31. On
// false some bytes may already be set, so the caller must not use the array.
bool Decode(const nlohmann::json& pair, const char* member, std::array<unsigned char, 16>& bytes) {
    const auto found = pair.find(member);
    if (found == pair.end() || !found->is_string()) return false;
    const std::string& text = found->get_ref<const std::string&>();
    if (text.size() != bytes.size() * 2) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// The file's text, or nothing with `problem` set.
std::optional<std::string> ReadFile(const boost::filesystem::path& file, std::string& problem) {
    // A link in the file's place makes the open fail, and O_NONBLOCK keeps a pipe there from
    // blocking the caller before its type is checked.
    const FileSystemHelper::Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        problem = errno == ENOENT ? "the key file does not exist."
                                  : "the key file cannot be opened (error " + std::to_string(errno) + ").";
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "the key file is not a regular file.";
    } else if ((status.st_mode & 077) != 0) {
        // Whoever may read the file may read the keys; whoever may write it may choose them.
        problem = "the key file may be read or written by other users.";
    } else if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        problem = "the key file belongs to another user.";
    } else if (static_cast<std::size_t>(status.st_size) > MaximumFileSize) {
        problem = "the key file is larger than 64 KiB.";
    } else {
        // One byte more than the limit, so that a file that grew after fstat is noticed: length
        // then reaches 65537 and the text is refused.
        std::string text(MaximumFileSize + 1, '\0');
        std::size_t length = 0;
        ssize_t got = 0;
        // Read may deliver less than asked for, so it is repeated until the end (0), an error (-1)
        // or a full buffer.
        while (length < text.size() && (got = ::read(fd.Get(), text.data() + length, text.size() - length)) > 0)
            length += static_cast<std::size_t>(got);
        if (got >= 0 && length <= MaximumFileSize) {
            text.resize(length);
            return text;
        }
        // Part of the keys may have been read before the failure.
        Wipe(text);
        problem = "the key file cannot be read.";
    }
    return std::nullopt;
}

}  // namespace

// Each copy of a pair clears its own bytes, so temporary copies need no cleaning by hand.
ModuleKeyPair::~ModuleKeyPair() {
    Wipe(key);
    Wipe(vector);
}

boost::filesystem::path ModuleKeys::Path() { return DataFolder() / "Options" / "ModuleKeys.json"; }

std::optional<ModuleKeyPair> ModuleKeys::Read(const std::string& name, const wchar_t* component) {
    boost::filesystem::path file;
    try {
        // Path may throw when the data folder cannot be determined; callers get an empty result
        // for that as well.
        file = Path();
    } catch (const std::exception& e) {
        LogOnce(component, name, std::string("the data folder is not known (") + e.what() + ").");
        return std::nullopt;
    }
    return ReadFrom(file, name, component);
}

std::optional<ModuleKeyPair> ModuleKeys::ReadFrom(const boost::filesystem::path& file, const std::string& name,
                                                  const wchar_t* component) {
    std::string problem;
    std::optional<std::string> text = ReadFile(file, problem);
    if (!text) {
        LogOnce(component, name, problem);
        return std::nullopt;
    }
    // With false as the last argument the parser does not throw on malformed text but returns a
    // discarded value, which the is_object check below refuses.
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    Wipe(*text);
    std::optional<ModuleKeyPair> pair;
    if (!document.is_object()) {
        problem = "the key file is not a JSON object.";
    } else {
        const auto found = document.find(name);
        // Filled member by member and copied to the result only when both were decoded, so a
        // half-read pair is never returned.
        ModuleKeyPair read;
        if (found == document.end())
            problem = "the key file does not name it.";
        else if (!found->is_object() || !Decode(*found, "key", read.key) || !Decode(*found, "vector", read.vector))
            problem = "its key and vector are not 32 hexadecimal digits each.";
        else
            pair = read;
    }
    // The parsed texts hold the keys too.
    if (document.is_object())
        for (auto& member : document.items())
            if (member.value().is_object())
                for (auto& value : member.value().items())
                    if (value.value().is_string()) Wipe(value.value().get_ref<std::string&>());
    if (!pair) LogOnce(component, name, problem);
    return pair;
}

// Lets a name that was already reported be logged again, so that one test does not silence the
// next.
void ModuleKeys::ResetLogForTesting() {
    std::lock_guard<std::mutex> lock(loggedMutex);
    loggedNames.clear();
}

}  // namespace CorvaneCommon
