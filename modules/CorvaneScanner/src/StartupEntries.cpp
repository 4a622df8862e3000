#include "StartupEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace CorvaneScanner {
namespace Detail {

namespace {

// The most of an entry file that is read to find what it runs; a larger one is scanned, not read.
constexpr std::size_t EntryLimit = 1u << 20;
// How deep profiles that source profiles are followed.
constexpr int SourcedDepth = 4;

// Where the service manager looks for a program named without a path; desktop sessions and cron search the same
// folders in their usual order.
const char* const SearchFolders[] = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"};

// The service manager's keys that hold a command line.
const char* const UnitCommandKeys[] = {"ExecStart",  "ExecStartPre", "ExecStartPost", "ExecCondition",
                                       "ExecReload", "ExecStop",     "ExecStopPost",  "ExecStopPre"};

enum class Kind { Unit, DesktopEntry, SystemCrontab, UserCrontab, Profile, Program };

struct Location {
    const char* path;  // below the root, or below a home folder
    Kind kind;
    bool folder;  // its regular files are the entries (and, for units, those of its "*.d" drop-in folders)
};

// Every entry below these runs when the machine starts, when a user's session or shell starts, or on a schedule.
const Location MachineLocations[] = {
    {"etc/systemd/system", Kind::Unit, true},
    {"run/systemd/system", Kind::Unit, true},
    {"usr/local/lib/systemd/system", Kind::Unit, true},
    {"usr/lib/systemd/system", Kind::Unit, true},
    {"lib/systemd/system", Kind::Unit, true},
    {"etc/systemd/user", Kind::Unit, true},
    {"usr/lib/systemd/user", Kind::Unit, true},
    {"lib/systemd/user", Kind::Unit, true},
    {"etc/xdg/autostart", Kind::DesktopEntry, true},
    {"etc/crontab", Kind::SystemCrontab, false},
    {"etc/cron.d", Kind::SystemCrontab, true},
    {"var/spool/cron/crontabs", Kind::UserCrontab, true},
    {"var/spool/cron", Kind::UserCrontab, true},
    {"etc/cron.hourly", Kind::Program, true},
    {"etc/cron.daily", Kind::Program, true},
    {"etc/cron.weekly", Kind::Program, true},
    {"etc/cron.monthly", Kind::Program, true},
    {"etc/rc.local", Kind::Program, false},
    {"etc/init.d", Kind::Program, true},
    {"etc/profile", Kind::Profile, false},
    {"etc/profile.d", Kind::Profile, true},
    {"etc/bash.bashrc", Kind::Profile, false},
    {"etc/zsh/zshenv", Kind::Profile, false},
    {"etc/zsh/zprofile", Kind::Profile, false},
    {"etc/zsh/zshrc", Kind::Profile, false},
    {"etc/zsh/zlogin", Kind::Profile, false},
};

const Location HomeLocations[] = {
    {".config/systemd/user", Kind::Unit, true}, {".config/autostart", Kind::DesktopEntry, true},
    {".profile", Kind::Profile, false},         {".bash_profile", Kind::Profile, false},
    {".bash_login", Kind::Profile, false},      {".bashrc", Kind::Profile, false},
    {".zshenv", Kind::Profile, false},          {".zprofile", Kind::Profile, false},
    {".zshrc", Kind::Profile, false},           {".zlogin", Kind::Profile, false},
    {".xprofile", Kind::Profile, false},        {".xsessionrc", Kind::Profile, false},
    {".xinitrc", Kind::Profile, false},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One C escape after a backslash, at `at` (the character after the backslash); false when it does not read.
bool CEscape(std::string_view text, std::size_t& at, std::string& word) {
    if (at >= text.size()) return false;
    const char c = text[at++];
    switch (c) {
        case 'a':
            word += '\a';
            return true;
        case 'b':
            word += '\b';
            return true;
        case 'f':
            word += '\f';
            return true;
        case 'n':
            word += '\n';
            return true;
        case 'r':
            word += '\r';
            return true;
        case 's':
            word += ' ';
            return true;
        case 't':
            word += '\t';
            return true;
        case 'v':
            word += '\v';
            return true;
        case 'x': {
            if (at + 2 > text.size() || HexValue(text[at]) < 0 || HexValue(text[at + 1]) < 0) return false;
            word += static_cast<char>(HexValue(text[at]) * 16 + HexValue(text[at + 1]));
            at += 2;
            return true;
        }
        default:
            if (c >= '0' && c <= '7') {
                if (at + 2 > text.size() || text[at] < '0' || text[at] > '7' || text[at + 1] < '0' ||
                    text[at + 1] > '7')
                    return false;
                const int value = (c - '0') * 64 + (text[at] - '0') * 8 + (text[at + 1] - '0');
                if (value > 255) return false;
                word += static_cast<char>(value);
                at += 2;
                return true;
            }
            // \\, \", \' and the rest stand for themselves.
            word += c;
            return true;
    }
}

// The text of an entry file opened as the scan opens files, none when it is larger than an entry is read.
std::optional<std::string> ReadEntry(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > EntryLimit)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::pread(descriptor, &text[done], text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

// A sourced file's name as the shell would read it: absolute, or in the profile owner's home ("~/", "$HOME/",
// "${HOME}/"); empty for any other (relative, or made of other variables).
std::string SourcedPath(const std::string& word, const std::string& home) {
    std::string path;
    for (const std::string_view prefix :
         {std::string_view("~/"), std::string_view("$HOME/"), std::string_view("${HOME}/")})
        if (StartsWith(word, prefix)) {
            if (home.empty()) return std::string();
            path = home + "/" + word.substr(prefix.size());
        }
    if (path.empty() && !word.empty() && word.front() == '/') path = word;
    if (path.empty() || path.find_first_of("$`*?[]{}~") != std::string::npos) return std::string();
    return path;
}

// A string value of a desktop entry with its escapes read (\s, \n, \t, \r, \\); any other backslash stays for
// the rules of what the value is (an Exec line's quoting).
std::string DesktopString(std::string_view value) {
    std::string text;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] != '\\' || at + 1 >= value.size()) {
            text += value[at];
            continue;
        }
        const char next = value[++at];
        switch (next) {
            case 's':
                text += ' ';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case '\\':
                text += '\\';
                break;
            default:
                text += '\\';
                text += next;
        }
    }
    return text;
}

// A double-quoted part, from just after its opening quote (`at`) to just after its closing one: a backslash makes
// the next ", `, $ or \ literal. False when it is not closed, or, for `plainOnly`, when it holds what a shell expands
// ($ or ` not escaped).
bool ReadDoubleQuoted(std::string_view text, std::size_t& at, bool plainOnly, std::string& word) {
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '"') return true;
        if (plainOnly && (c == '$' || c == '`')) return false;
        if (c == '\\' && at < text.size() && text[at] != '\0' && std::strchr("\"`$\\", text[at]) != nullptr) {
            word += text[at++];
            continue;
        }
        word += c;
    }
    return false;
}

// Whose share an entry takes and whose access what it names is read with: a user's own entry (in the user's home,
// or a file of the user's) that user's; the machine's (owned by root, in the machine's places) the service's.
struct Whose {
    std::uint32_t owner = 0;
    std::optional<Caller> user;
};

Whose OwnerOf(uid_t uid) {
    Whose whose;
    whose.owner = uid;
    if (uid != 0) whose.user = CallerOf(FileSystemHelper::AccessOfUser(uid));
    return whose;
}

// The most names of one folder of entries that are looked at; the rest are counted past their user's bound.
constexpr std::size_t NamesPerFolder = 4 * ListedFiles::FilesPerUser;

// Collects one scan's start-up files into the list; follows each profile's sourced files to SourcedDepth. What an
// entry names is resolved and looked at with the access of whoever the entry is (OpensAsCaller on the thread for a
// home's places, taken here for a user's file in the machine's places).
class Collector {
  public:
    Collector(ListedFiles& files, const FuseMounts& fuse, const std::function<bool()>& stopped)
        : files_(files), fuse_(fuse), stopped_(stopped) {}

    void Place(const std::string& path, const Location& location, const std::string& home, const Whose& whose) {
        if (stopped_() || files_.Full() || fuse_.Below(path)) return;
        if (!location.folder) {
            Entry(path, location.kind, home, 0, whose);
            return;
        }
        const OpenedObject folder = OpenObject(path, ObjectPlace(), Opening::Folder);
        if (!folder.descriptor.Valid()) return;
        // One folder reached through two names (/lib and /usr/lib on a merged system) is read once.
        if (!folders_.emplace(folder.status.st_dev, folder.status.st_ino).second) return;
        std::uint64_t unread = 0;
        const std::vector<std::string> names = Names(folder.descriptor.Get(), unread);
        files_.PastTheBound(whose.owner, unread);
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (stopped_() || files_.Full()) return;
            if (files_.Spent(whose.owner)) {
                files_.PastTheBound(whose.owner, names.size() - index);
                return;
            }
            const std::string& name = names[index];
            const std::string entryPath = path + "/" + name;
            struct stat entry {};
            if (!LookAt(folder.descriptor.Get(), name, entry)) continue;
            if (S_ISREG(entry.st_mode)) {
                Entry(entryPath, location.kind, home, 0, whose);
            } else if (S_ISDIR(entry.st_mode)) {
                if (location.kind == Kind::Unit && EndsWith(name, ".d"))
                    DropIns(folder.descriptor.Get(), entryPath, name, home, whose);
            } else if (!S_ISLNK(entry.st_mode)) {
                files_.NotAFile(entryPath, whose.owner);
            }
        }
    }

  private:
    // The entry's own type, without following it, with the thread's caller's access.
    static bool LookAt(int folder, const std::string& name, struct stat& status) {
        const AsCaller caller;
        return !caller.Refused() && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    }

    void DropIns(int parent, const std::string& path, const std::string& name, const std::string& home,
                 const Whose& whose) {
        const OpenedObject dropIns = OpenObjectBelow(parent, name, Opening::Folder);
        if (!dropIns.descriptor.Valid()) return;
        std::uint64_t unread = 0;
        for (const std::string& dropIn : Names(dropIns.descriptor.Get(), unread)) {
            struct stat file {};
            if (!LookAt(dropIns.descriptor.Get(), dropIn, file)) continue;
            if (S_ISREG(file.st_mode))
                Entry(path + "/" + dropIn, Kind::Unit, home, 0, whose);
            else if (!S_ISDIR(file.st_mode) && !S_ISLNK(file.st_mode))
                files_.NotAFile(path + "/" + dropIn, whose.owner);
        }
        files_.PastTheBound(whose.owner, unread);
    }

    // The names in a folder, sorted: what a scan lists does not depend on the order the file system keeps. At most
    // NamesPerFolder; how many more there are in `unread`.
    static std::vector<std::string> Names(int folder, std::uint64_t& unread) {
        std::vector<std::string> names;
        const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!listing) {
            if (copy >= 0) ::close(copy);
            return names;
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (names.size() < NamesPerFolder)
                names.push_back(name);
            else
                ++unread;
        }
        ::closedir(listing);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Opens the file as the scan opens files (a regular file alone; anything else is listed as not scanned) and
    // lists it; reads what it runs the first time it is listed. A file of a user's among the machine's entries is
    // that user's entry: what it names is read with that user's access.
    void Entry(const std::string& path, Kind kind, const std::string& home, int depth, const Whose& named) {
        if (fuse_.Below(path)) return;
        const OpenedObject file = OpenObject(path, ObjectPlace(), Opening::File);
        if (!file.descriptor.Valid()) {
            if (file.looked && file.kind == ObjectKind::Other) files_.NotAFile(path, named.owner);
            return;
        }
        Whose whose = named;
        std::optional<OpensAsCaller> asOwner;
        if (!named.user && file.status.st_uid != 0) {
            whose = OwnerOf(file.status.st_uid);
            asOwner.emplace(&*whose.user);
        }
        ObjectIdentity identity;
        std::uint64_t size = 0;
        if (!ListableFile(file.descriptor.Get(), identity, &size)) return;
        if (!files_.Add(ListedFile{path, identity, nullptr, whose.user}, whose.owner, size) || kind == Kind::Program)
            return;
        const std::optional<std::string> text = ReadEntry(file.descriptor.Get());
        if (!text) return;
        std::vector<std::string> programs;
        switch (kind) {
            case Kind::Unit:
                programs = UnitPrograms(*text);
                break;
            case Kind::DesktopEntry:
                programs = DesktopEntryPrograms(*text);
                break;
            case Kind::SystemCrontab:
            case Kind::UserCrontab:
                programs = CrontabPrograms(*text, kind == Kind::SystemCrontab);
                break;
            case Kind::Profile:
                if (depth >= SourcedDepth) break;
                for (const std::string& sourced : ProfileSourcedFiles(*text)) {
                    const std::string named = SourcedPath(sourced, home);
                    const std::string real = named.empty() ? std::string() : ResolveAvoidingFuse(named, fuse_);
                    if (!real.empty()) Entry(real, Kind::Profile, home, depth + 1, whose);
                }
                break;
            case Kind::Program:
                break;
        }
        for (const std::string& word : programs) Program(word, whose);
    }

    void Program(const std::string& word, const Whose& whose) {
        std::string notAFile;
        const std::string path = ResolveProgram(word, fuse_, &notAFile);
        if (path.empty()) {
            if (!notAFile.empty()) files_.NotAFile(notAFile, whose.owner);
            return;
        }
        const OpenedObject look = OpenObject(path, ObjectPlace(), Opening::LookOnly);
        ObjectIdentity identity;
        std::uint64_t size = 0;
        if (look.looked && look.kind == ObjectKind::RegularFile && ListableFile(look.held.Get(), identity, &size))
            files_.Add(ListedFile{path, identity, nullptr, whose.user}, whose.owner, size);
    }

    ListedFiles& files_;
    const FuseMounts& fuse_;
    const std::function<bool()>& stopped_;
    std::set<std::pair<dev_t, ino_t>> folders_;
};

}  // namespace

std::string StartupRoot() {
    const char* setting = std::getenv("CORVANE_STARTUP_ROOT");
    return setting && *setting ? setting : "/";
}

std::vector<std::string> SplitUnitCommand(std::string_view command) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < command.size()) {
        while (at < command.size() && (IsBlank(command[at]) || command[at] == '\n' || command[at] == '\r')) ++at;
        if (at >= command.size()) break;
        std::string word;
        char quote = 0;
        while (at < command.size()) {
            const char c = command[at];
            if (!quote && (IsBlank(c) || c == '\n' || c == '\r')) break;
            ++at;
            if (c == '\\') {
                if (!CEscape(command, at, word)) return {};
            } else if (quote && c == quote) {
                quote = 0;
            } else if (!quote && (c == '"' || c == '\'')) {
                quote = c;
            } else {
                word += c;
            }
        }
        if (quote) return {};
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> SplitDesktopCommand(std::string_view value) {
    // The value's own escapes first, as for any string of a desktop entry; the quoting rules then read what they
    // left (a quote inside a quoted argument is written with two backslashes before it in the file).
    const std::string unescaped = DesktopString(value);
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < unescaped.size()) {
        while (at < unescaped.size() && unescaped[at] == ' ') ++at;
        if (at >= unescaped.size()) break;
        std::string argument;
        if (unescaped[at] == '"') {
            if (!ReadDoubleQuoted(unescaped, ++at, false, argument) || (at < unescaped.size() && unescaped[at] != ' '))
                return {};
        } else {
            while (at < unescaped.size() && unescaped[at] != ' ') argument += unescaped[at++];
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::vector<std::string> PlainShellWords(std::string_view command) {
    static const char* const Special = "$`*?[]{}<>|&;()\n";
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < command.size()) {
        while (at < command.size() && IsBlank(command[at])) ++at;
        if (at >= command.size() || command[at] == '#' || command[at] == '~') break;
        std::string word;
        while (at < command.size() && !IsBlank(command[at])) {
            const char c = command[at++];
            if (c == '\\') {
                if (at >= command.size() || command[at] == '\n') return words;
                word += command[at++];
            } else if (c == '\'') {
                const std::size_t end = command.find('\'', at);
                if (end == std::string_view::npos) return words;
                word.append(command.substr(at, end - at));
                at = end + 1;
            } else if (c == '"') {
                if (!ReadDoubleQuoted(command, at, true, word)) return words;
            } else if (c == '\0' || std::strchr(Special, c) != nullptr) {
                return words;
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> UnitPrograms(std::string_view text) {
    std::vector<std::string> programs;
    std::string logical;
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = Trimmed(lines[index]);
        if (logical.empty() && (line.empty() || line.front() == '#' || line.front() == ';')) continue;
        // A line that ends in a backslash goes on in the next one.
        if (!line.empty() && line.back() == '\\' && index + 1 < lines.size()) {
            logical.append(line.substr(0, line.size() - 1));
            logical += ' ';
            continue;
        }
        logical.append(line);
        const std::string whole = std::move(logical);
        logical.clear();
        const std::size_t equals = whole.find('=');
        if (equals == std::string::npos) continue;
        const std::string_view key = Trimmed(std::string_view(whole).substr(0, equals));
        if (std::find(std::begin(UnitCommandKeys), std::end(UnitCommandKeys), key) == std::end(UnitCommandKeys))
            continue;
        std::string_view value = Trimmed(std::string_view(whole).substr(equals + 1));
        while (!value.empty() && std::strchr("-@:+!", value.front()) != nullptr && value.front() != '\0')
            value.remove_prefix(1);
        const std::vector<std::string> words = SplitUnitCommand(value);
        if (!words.empty() && !words.front().empty()) programs.push_back(words.front());
    }
    return programs;
}

std::vector<std::string> DesktopEntryPrograms(std::string_view text) {
    std::vector<std::string> programs;
    bool inEntry = false;
    for (const std::string_view raw : Lines(text)) {
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (key == "TryExec") {
            const std::string program = DesktopString(value);
            if (!program.empty()) programs.push_back(program);
        } else if (key == "Exec") {
            const std::vector<std::string> words = SplitDesktopCommand(value);
            if (!words.empty() && !words.front().empty()) programs.push_back(words.front());
        }
    }
    return programs;
}

std::vector<std::string> CrontabPrograms(std::string_view text, bool withUser) {
    std::vector<std::string> programs;
    for (const std::string_view raw : Lines(text)) {
        std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        // NAME = value sets a variable for the jobs below.
        std::size_t name = 0;
        while (name < line.size() && (std::isalnum(static_cast<unsigned char>(line[name])) || line[name] == '_'))
            ++name;
        std::size_t after = name;
        while (after < line.size() && IsBlank(line[after])) ++after;
        if (name > 0 && after < line.size() && line[after] == '=') continue;
        const int fields = (line.front() == '@' ? 1 : 5) + (withUser ? 1 : 0);
        bool complete = true;
        for (int field = 0; field < fields; ++field) {
            while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
            std::size_t end = 0;
            while (end < line.size() && !IsBlank(line[end])) ++end;
            if (end == 0) complete = false;
            line.remove_prefix(end);
        }
        if (!complete) continue;
        // The command ends at the first % not escaped; what follows is its standard input.
        std::string command;
        for (std::size_t at = 0; at < line.size(); ++at) {
            if (line[at] == '%') break;
            if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '%') {
                command += '%';
                ++at;
                continue;
            }
            command += line[at];
        }
        std::vector<std::string> words = PlainShellWords(command);
        // Assignments before the program are the shell's, for that one command.
        auto program = std::find_if(words.begin(), words.end(), [](const std::string& word) {
            const std::size_t equals = word.find('=');
            return equals == std::string::npos || equals == 0;
        });
        if (program != words.end() && !program->empty()) programs.push_back(*program);
    }
    return programs;
}

std::vector<std::string> ProfileSourcedFiles(std::string_view text) {
    static const std::string_view Keywords[] = {"then", "else", "do", "!", "{"};
    std::vector<std::string> files;
    for (const std::string_view raw : Lines(text)) {
        std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        // Commands of one line: between ; & | ( ) (a group's braces are words of their own, and ${HOME} holds some).
        std::size_t start = 0;
        for (std::size_t at = 0; at <= line.size(); ++at) {
            if (at < line.size() && std::strchr(";&|()", line[at]) == nullptr) continue;
            std::string_view command = Trimmed(line.substr(start, at - start));
            start = at + 1;
            for (bool stripped = true; stripped;) {
                stripped = false;
                for (const std::string_view keyword : Keywords)
                    if (StartsWith(command, keyword) &&
                        (command.size() == keyword.size() || IsBlank(command[keyword.size()]))) {
                        command = Trimmed(command.substr(keyword.size()));
                        stripped = true;
                    }
            }
            std::string_view rest;
            if (StartsWith(command, ".") && command.size() > 1 && IsBlank(command[1]))
                rest = Trimmed(command.substr(1));
            else if (StartsWith(command, "source") && command.size() > 6 && IsBlank(command[6]))
                rest = Trimmed(command.substr(6));
            else
                continue;
            std::string word;
            if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
                const std::size_t end = rest.find(rest.front(), 1);
                if (end == std::string_view::npos) continue;
                word = std::string(rest.substr(1, end - 1));
            } else {
                std::size_t end = 0;
                while (end < rest.size() && !IsBlank(rest[end])) ++end;
                word = std::string(rest.substr(0, end));
            }
            if (!word.empty()) files.push_back(std::move(word));
        }
    }
    return files;
}

std::vector<HomeAccount> HomeAccounts(std::string_view passwd) {
    std::vector<HomeAccount> accounts;
    for (const std::string_view line : Lines(passwd)) {
        std::string_view rest = line;
        std::string_view fields[6];
        bool complete = true;
        for (int index = 0; index < 6; ++index) {
            const std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos && index < 5) {
                complete = false;
                break;
            }
            fields[index] = rest.substr(0, colon);
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
        const std::string_view home = fields[5];
        if (!complete || home.empty() || home.front() != '/') continue;
        // A line whose ids do not read (or are past the range of ids) names no user whose access could be taken.
        const auto id = [](std::string_view field, std::uint32_t& value) {
            if (field.empty() || field.size() > 10 ||
                !std::all_of(field.begin(), field.end(), [](unsigned char c) { return std::isdigit(c); }))
                return false;
            const unsigned long long number = std::stoull(std::string(field));
            if (number > 0xFFFFFFFEull) return false;
            value = static_cast<std::uint32_t>(number);
            return true;
        };
        HomeAccount account;
        if (!id(fields[2], account.uid) || !id(fields[3], account.gid)) continue;
        account.name = std::string(fields[0]);
        account.home = std::string(home);
        if (std::none_of(accounts.begin(), accounts.end(),
                         [&](const HomeAccount& other) { return other.home == account.home; }))
            accounts.push_back(std::move(account));
    }
    return accounts;
}

std::vector<std::string> HomeFolders(std::string_view passwd) {
    std::vector<std::string> homes;
    for (const HomeAccount& account : HomeAccounts(passwd)) homes.push_back(account.home);
    return homes;
}

std::string ResolveProgram(const std::string& word, const FuseMounts& fuse, std::string* notAFile) {
    if (word.empty() || word.find_first_of("%$`") != std::string::npos || word.find('\0') != std::string::npos)
        return std::string();
    std::vector<std::string> candidates;
    if (word.front() == '/')
        candidates.push_back(word);
    else if (word.find('/') == std::string::npos)
        for (const char* folder : SearchFolders) candidates.push_back(std::string(folder) + "/" + word);
    for (const std::string& candidate : candidates) {
        const std::string real = ResolveAvoidingFuse(candidate, fuse);
        if (real.empty()) continue;
        // Looked at, never opened: a FIFO or device named as a program is only told of.
        const OpenedObject look = OpenObject(real, ObjectPlace(), Opening::LookOnly);
        if (look.looked && look.kind == ObjectKind::RegularFile) return real;
        if (look.looked && look.kind == ObjectKind::Other && notAFile && notAFile->empty()) *notAFile = real;
    }
    return std::string();
}

void AddStartupFiles(ListedFiles& files, const std::string& root, const FuseMounts& fuse,
                     const std::function<bool()>& stopped) {
    std::string base = root;
    while (!base.empty() && base.back() == '/') base.pop_back();
    Collector collector(files, fuse, stopped);
    // The machine's own places are the root's: the links above them are how the system names them
    // (/lib on a merged system). A user's are below a home the user may fill with links: none is followed there.
    for (const Location& location : MachineLocations) {
        const std::string real = ResolveAvoidingFuse(base + "/" + location.path, fuse);
        if (!real.empty()) collector.Place(real, location, std::string(), Whose());
    }
    const UniqueFd passwd =
        fuse.Below(base + "/etc/passwd") ? UniqueFd() : OpenRegularFileForReading(base + "/etc/passwd");
    const std::optional<std::string> users = passwd.Valid() ? ReadEntry(passwd.Get()) : std::nullopt;
    for (const HomeAccount& account : HomeAccounts(users ? *users : std::string())) {
        if (stopped()) return;
        const std::string real = ResolveAvoidingFuse(base + account.home, fuse);
        if (real.empty()) continue;
        // A user's home is that user's: its entries, and all they name, are read as that user could.
        Whose whose;
        whose.owner = account.uid;
        if (account.uid != 0)
            whose.user = CallerOf(FileSystemHelper::AccountAccess(account.name, account.uid, account.gid));
        const OpensAsCaller asUser(whose.user ? &*whose.user : nullptr);
        for (const Location& location : HomeLocations)
            collector.Place(real + "/" + location.path, location, real, whose);
    }
}

}  // namespace Detail
}  // namespace CorvaneScanner
