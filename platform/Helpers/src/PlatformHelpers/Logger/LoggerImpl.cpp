#include "PlatformHelpers/Logger/LoggerImpl.h"

#include "FileSystemHelper/Folder.h"
#include "Logger/FileDestination.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Logger {

namespace {

// A log folder is its writer's alone: a user's programs log in that user's own state folder, whose levels the XDG
// rules make 0700, and the service in its data folder's Logs, which the service's tree made before (0755) and which
// an existing folder keeps.
constexpr mode_t LogFolderMode = 0700;
constexpr mode_t ParentFolderMode = 0700;

// A run's log is its file and this many older parts, the maximum size shared out among them: a flood of lines
// costs the oldest part, never the whole history (and never the first part, the run's start-up).
constexpr std::size_t KeptParts = 4;
// Once the program's own lines are kept apart, their chain takes one part's share (four files of a quarter part
// each) and the file keeps one part fewer.
constexpr std::size_t OwnLinesKeptParts = 3;
constexpr std::uint64_t OwnLinesFilesPerPart = OwnLinesKeptParts + 1;

// The owner of the calling thread's lines; none: the program's own. One for the whole program, whichever library's
// code writes: the logger's code is the program's.
struct ThreadLineOwner {
    bool set = false;
    LineOwner owner;
};
thread_local ThreadLineOwner threadLineOwner;

// Creates the missing levels of the folder; failures are silent: the file will then fail to open.
void CreateLogFolder(const boost::filesystem::path& folder) {
    FileSystemHelper::Folder::Create(folder, LogFolderMode, ParentFolderMode);
}

const char* LevelTag(std::uint32_t level) {
    switch (level) {
        case LevelDebug:
            return "[debug] ";
        case LevelInfo:
            return "[info]  ";
        case LevelWarning:
            return "[warn]  ";
        case LevelError:
            return "[ERROR] ";
        case LevelFatal:
            return "[FATAL] ";
        default:
            return "";
    }
}

void AppendUtf16LittleEndian(std::string& bytes, char16_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

// std::wstring holds UTF-32 here; the file is UTF-16LE. Lone surrogates (the lossless stand-ins for undecodable
// bytes of a file name) are kept as they are rather than dropped, so the line still shows where such a byte was.
std::string Utf16LittleEndian(const std::wstring& text) {
    const std::u16string units = StringHelper::ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) AppendUtf16LittleEndian(bytes, unit);
    return bytes;
}

// Text from outside (file names, addresses, names a peer sent) reaches the log inside messages; a control character
// in it would end the line early, forging the next one, or drive the terminal that shows the file. Each is written
// as an escape instead: \n, \r and \t, \xHH for the other C0 controls and DEL, \uHHHH for the C1 controls and the
// line and paragraph separators U+2028 and U+2029. Everything else, backslashes included, stays as it is, so an
// ordinary line reads exactly as before.
void AppendEscaped(std::wstring& text, const std::wstring& part) {
    static const wchar_t Digits[] = L"0123456789abcdef";
    for (const wchar_t character : part) {
        const std::uint32_t code = static_cast<std::uint32_t>(character);
        if (code == L'\n') {
            text += L"\\n";
        } else if (code == L'\r') {
            text += L"\\r";
        } else if (code == L'\t') {
            text += L"\\t";
        } else if (code < 0x20 || code == 0x7F) {
            text += L"\\x";
            text += Digits[code >> 4];
            text += Digits[code & 0xF];
        } else if ((code >= 0x80 && code < 0xA0) || code == 0x2028 || code == 0x2029) {
            text += L"\\u";
            for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(code >> shift) & 0xF];
        } else {
            text += character;
        }
    }
}

// "%level% [%index%] tid=%thread% %time% ", all of it ASCII.
std::string LineHead(std::uint32_t level, std::uint64_t index) {
    const boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System();
    const boost::posix_time::ptime now = TimeHelper::ToLocalTime(*clock, clock->Now());
    const boost::gregorian::date date = now.date();
    const boost::posix_time::time_duration time = now.time_of_day();
    char head[160];
    const int length = std::snprintf(head, sizeof(head), "%s [%llu] tid=%ld %02u-%02u-%04u %02ld:%02ld:%02ld.%06ld ",
                                     LevelTag(level), static_cast<unsigned long long>(index),
                                     static_cast<long>(::gettid()), static_cast<unsigned>(date.day()),
                                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.year()),
                                     static_cast<long>(time.hours()), static_cast<long>(time.minutes()),
                                     static_cast<long>(time.seconds()), static_cast<long>(time.fractional_seconds()));
    std::string bytes;
    if (length <= 0) return bytes;
    bytes.reserve(static_cast<std::size_t>(length) * 2);
    for (int i = 0; i < length && i < static_cast<int>(sizeof(head)) - 1; ++i)
        AppendUtf16LittleEndian(bytes, static_cast<unsigned char>(head[i]));
    return bytes;
}

}  // namespace

boost::shared_ptr<ILogger> LoggerImpl::Create(const boost::filesystem::path& folder, const std::wstring& componentName,
                                              std::uint32_t threshold, std::uint64_t maximumSize) {
    LoggerImpl* logger = new LoggerImpl(folder, componentName, threshold, maximumSize);
    return boost::shared_ptr<ILogger>(logger, [](LoggerImpl* created) { delete created; });
}

boost::filesystem::path LoggerImpl::FileName(const boost::posix_time::ptime& creationTime, std::uint32_t processId,
                                             const std::wstring& componentName) {
    return StringHelper::ToIsoBasicText(creationTime) + "PID" + std::to_string(processId) + "_" +
           StringHelper::ToNarrow(componentName) + ".log";
}

LoggerImpl::LoggerImpl(const boost::filesystem::path& folder, const std::wstring& componentName,
                       std::uint32_t threshold, std::uint64_t maximumSize) {
    Init(folder, componentName, threshold, maximumSize);
}

LoggerImpl::~LoggerImpl() { CloseFile(); }

void LoggerImpl::Init(const boost::filesystem::path& folder, const std::wstring& componentName, std::uint32_t threshold,
                      std::uint64_t maximumSize) {
    const boost::filesystem::path path = folder / FileName(ProcessHelper::Process::CurrentCreationTime(),
                                                           static_cast<std::uint32_t>(::getpid()), componentName);
    CreateLogFolder(path.parent_path());
    path_ = path;
    componentName_ = componentName;
    maximumSize_ = maximumSize;
    ownUser_ = static_cast<std::uint32_t>(::geteuid());
    destination_ = std::make_unique<Detail::wfile_t>(path.string(), maximumSize / (KeptParts + 1), KeptParts, true);
    threshold_.store(threshold);
}

std::string LoggerImpl::Body(const std::wstring& component, const std::string& function, std::uint64_t line,
                             const std::wstring& message) {
    std::wstring text;
    text.reserve(component.size() + function.size() + message.size() + 64);
    text += L"[Module Name: ";
    AppendEscaped(text, component);
    text += L". Function Name: ";
    AppendEscaped(text, StringHelper::ToWide(function));
    text += L". Line: ";
    text += std::to_wstring(line);
    text += L"] ";
    AppendEscaped(text, message);
    text += L'\n';
    return Utf16LittleEndian(text);
}

bool LoggerImpl::OwnUser(std::uint32_t user) const { return user == 0 || user == ownUser_; }

void LoggerImpl::KeepOwnLinesApartLocked() {
    if (ownLinesApart_ || closed_) return;
    ownLinesApart_ = true;
    const std::uint64_t partSize = maximumSize_ / (KeptParts + 1);
    if (destination_) destination_->KeptParts(KeptParts - 1);
    ownLines_ =
        std::make_unique<Detail::wfile_t>(OwnLinesPath().string(), partSize / OwnLinesFilesPerPart, OwnLinesKeptParts);
}

void LoggerImpl::WriteLocked(std::uint32_t level, const std::string& body, bool own) {
    const std::string head = LineHead(level, ++index_);
    if (destination_) destination_->Write(head, body);
    if (own && ownLines_) ownLines_->Write(head, body);
}

void LoggerImpl::WriteCountLinesLocked(std::vector<UserLineBudget::CountLine>& due) {
    for (const UserLineBudget::CountLine& count : due)
        if (IsEnabled(count.level))
            WriteLocked(count.level,
                        Body(count.component.empty() ? componentName_ : count.component, count.function, 0, count.text),
                        OwnUser(count.owner.user));
    due.clear();
}

void LoggerImpl::Write(const std::wstring& component, const std::string& function, std::uint64_t line,
                       std::uint32_t level, const std::wstring& message) {
    try {
        if (!IsEnabled(level)) return;
        const ThreadLineOwner owner = threadLineOwner;
        const bool own = !owner.set || owner.owner.administrator || OwnUser(owner.owner.user);
        const std::string body = Body(component, function, line, message);

        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<UserLineBudget::CountLine> due;
        bool admitted = true;
        if (budget_) admitted = budget_->Admit(owner.owner, !own, level, body.size(), clock_->Steady(), due);
        WriteCountLinesLocked(due);
        if (!own) KeepOwnLinesApartLocked();
        if (admitted) WriteLocked(level, body, own);
    } catch (const std::exception&) {
    }
}

void LoggerImpl::WriteRefusal(const LineOwner& owner, const std::string& what, const std::wstring& component,
                              const std::string& function, std::uint64_t line, std::uint32_t level,
                              const std::wstring& message) {
    try {
        if (!IsEnabled(level)) return;
        const bool own = owner.administrator || OwnUser(owner.user);
        const std::string body = Body(component, function, line, message);

        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<UserLineBudget::CountLine> due;
        bool admitted = true;
        if (budget_)
            admitted = budget_->AdmitRefusal(owner, !own, what, level, component, function, body.size(),
                                             clock_->Steady(), due);
        WriteCountLinesLocked(due);
        if (!own) KeepOwnLinesApartLocked();
        if (admitted) WriteLocked(level, body, own);
    } catch (const std::exception&) {
    }
}

bool LoggerImpl::SwapThreadLineOwner(const LineOwner* next, LineOwner* previous) {
    const ThreadLineOwner before = threadLineOwner;
    if (previous && before.set) *previous = before.owner;
    threadLineOwner.set = next != nullptr;
    if (next) threadLineOwner.owner = *next;
    return before.set;
}

boost::filesystem::path LoggerImpl::OwnLinesPath() const {
    boost::filesystem::path own = path_;
    own.replace_extension(".own.log");
    return own;
}

void LoggerImpl::SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock ? std::move(clock) : TimeHelper::Clock::System();
}

void LoggerImpl::SetUserLineLimitsForTesting(std::optional<UserLineBudget::Limits> limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (limits)
        budget_.emplace(*limits);
    else
        budget_.reset();
}

bool LoggerImpl::IsEnabled(std::uint32_t level) { return level >= threshold_.load(std::memory_order_relaxed); }

void LoggerImpl::CloseFile() {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return;
        if (budget_) {
            std::vector<UserLineBudget::CountLine> due;
            budget_->TakeEnded(clock_->Steady(), true, due);
            WriteCountLinesLocked(due);
        }
        closed_ = true;
        destination_.reset();
        ownLines_.reset();
    } catch (const std::exception&) {
    }
}

}  // namespace Logger
