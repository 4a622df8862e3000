#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <regex>
#include <thread>

extern char** environ;

namespace ServiceProgramsTestSupport {

namespace fs = boost::filesystem;

namespace {

std::wstring DecodeUtf16(const std::string& bytes) {
    std::wstring text;
    // A log being opened right now has no byte-order mark yet.
    if (bytes.size() < 2) return text;
    if (bytes.compare(0, 2, "\xFF\xFE", 2) != 0) {
        ADD_FAILURE() << "a log file without its byte-order mark";
        return text;
    }
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char16_t low = static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 2]) |
                                                       (static_cast<unsigned char>(bytes[i + 3]) << 8));
            text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else {
            text += static_cast<wchar_t>(unit);
        }
    }
    return text;
}

std::uint32_t LevelOfTag(const std::wstring& tag) {
    if (tag == L"[debug] ") return 1000;
    if (tag == L"[info]  ") return 2000;
    if (tag == L"[warn]  ") return 3000;
    if (tag == L"[ERROR] ") return 4000;
    if (tag == L"[FATAL] ") return 5000;
    return 0;
}

}  // namespace

std::vector<fs::path> LogFolders() {
    std::vector<fs::path> folders{CorvaneCommon::DataFolder() / "Logs"};
    const fs::path own = CorvaneCommon::UserStateFolder();
    if (!own.empty()) folders.push_back(own / "Logs");
    const char* root = std::getenv("CORVANE_TEST_RUN_ROOT");
    boost::system::error_code error;
    if (root)
        for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
            if (entry->path().filename().string().rfind("state-", 0) == 0)
                folders.push_back(entry->path() / CorvaneCommon::DataFolderIn("").relative_path() / "Logs");
    return folders;
}

std::optional<fs::path> FindProgramLog(const std::string& logName, pid_t pid) {
    const std::string suffix = "PID" + std::to_string(pid) + "_" + logName + ".log";
    for (const fs::path& folder : LogFolders()) {
        if (!fs::exists(folder)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return entry.path();
        }
    }
    return std::nullopt;
}

std::vector<LogEntry> ReadProgramLog(const std::string& logName, pid_t pid) {
    const std::optional<fs::path> path = FindProgramLog(logName, pid);
    return path ? ReadLogFile(*path) : std::vector<LogEntry>();
}

std::vector<fs::path> ProgramLogParts(const fs::path& file) {
    const std::string stem = file.stem().string() + ".";
    std::vector<std::pair<std::uint64_t, fs::path>> numbered;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - 4, 4, ".log") != 0)
            continue;
        const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
        if (number.find_first_not_of("0123456789") == std::string::npos)
            numbered.emplace_back(std::stoull(number), entry.path());
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> parts;
    for (const auto& part : numbered) parts.push_back(part.second);
    return parts;
}

std::vector<LogEntry> ReadLogFile(const fs::path& path) {
    std::vector<LogEntry> entries;
    static const std::wregex pattern(
        LR"(^(\[debug\] |\[info\]  |\[warn\]  |\[ERROR\] |\[FATAL\] |) \[[0-9]+\] tid=[0-9]+ [0-9:. -]+ )"
        LR"(\[Module Name: (.*?)\. Function Name: (.*?)\. Line: [0-9]+\] )");
    const std::wstring text = DecodeUtf16(CorvaneTestSupport::ReadFile(path));
    std::wstring::size_type start = 0;
    // A message may hold line ends of its own (a diagnostic text does): a line belongs to the entry before it
    // unless it starts an entry.
    while (start < text.size()) {
        std::wstring::size_type end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        start = end + 1;
        std::wsmatch match;
        if (std::regex_search(line, match, pattern)) {
            LogEntry entry;
            entry.level = LevelOfTag(match[1]);
            entry.component = match[2];
            const std::wstring function = match[3];
            entry.function.assign(function.begin(), function.end());
            entry.message = match.suffix();
            entries.push_back(entry);
        } else if (!entries.empty()) {
            entries.back().message += L"\n" + line;
        } else {
            ADD_FAILURE() << "not a log line: " << std::string(line.begin(), line.end());
        }
    }
    return entries;
}

std::vector<std::wstring> Messages(const std::vector<LogEntry>& entries, const std::wstring& component) {
    std::vector<std::wstring> messages;
    for (const LogEntry& entry : entries)
        if (component.empty() || entry.component == component) messages.push_back(entry.message);
    return messages;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return CorvaneTestSupport::PollUntil(condition, limit);
}

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string current = *entry;
        bool changed = false;
        for (const std::string& change : changes) changed = changed || nameOf(change) == nameOf(current);
        if (!changed) environment.push_back(current);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) environment.push_back(change);
    return environment;
}

Platform::Processes::Child StartProgram(const fs::path& program, const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environmentChanges) {
    Platform::Processes::StartRequest request;
    request.program = program.string();
    request.arguments = {program.string()};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.environment = Environment(environmentChanges);
    request.detachStandardStreams = true;
    Platform::Processes::Child child;
    EXPECT_TRUE(Platform::Processes::Start(request, child)) << program << ": " << std::strerror(errno);
    return child;
}

int WaitForExit(Platform::Processes::Child& child) {
    int code = -1;
    if (!child.WaitFor(std::chrono::seconds(60), code)) {
        ADD_FAILURE() << "the program did not end";
        child.Kill();
        child.Wait(code);
        return -1;
    }
    return code;
}

int RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environmentChanges, pid_t* pid) {
    Platform::Processes::Child child = StartProgram(program, arguments, environmentChanges);
    if (pid) *pid = child.Pid();
    return WaitForExit(child);
}

}  // namespace ServiceProgramsTestSupport
