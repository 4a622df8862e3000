#include "CorvaneShellExtension/Registration.h"

#include "CorvaneShellExtension/MenuText.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformSystem/System.h"
#include "StringHelper/StringHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace CorvaneShellExtension {

namespace {

namespace fs = boost::filesystem;

// The one line that tells our files from everyone else's: a key of our own in the entries' main group, a comment
// in the script.
const char* const MarkerKey = "X-Corvane-Shell-Extension=true";
const char* const ScriptMarker = "# X-Corvane-Shell-Extension=true";

const char* const DesktopEntryName = "CorvaneShellExtension.desktop";
const char* const NemoActionName = "corvane-scan.nemo_action";
const std::size_t LabelCount = 22;

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int error) {
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(what + " " + path.string() + ": " + std::strerror(error)));
}

// Entries are UTF-8 text; a path that is not could only be written as another path.
std::string Utf8(const fs::path& path) {
    const std::wstring wide = StringHelper::ToWide(path.string());
    for (const wchar_t c : wide)
        if (c >= 0xDC80 && c <= 0xDCFF)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(
                "The path " + path.string() + " is not UTF-8 text, which a file manager's entry cannot name"));
    return path.string();
}

// A value as a key file holds it: the backslash doubled, the control characters the format names escaped.
std::string KeyFileValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// One argument of a desktop entry's Exec: always within double quotes, where '"', '`', '$' and '\' take a
// backslash, and '%' is doubled since a single one starts a field code.
std::string DesktopExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + "\"";
}

// The desktop entry's command. GLib's loader looks the program up as written, before it reads "%%" as one '%', and
// refuses an entry whose program it does not find; a handler whose path holds a '%' is therefore started by the
// shell, which gets the path as an argument (where "%%" has become '%' by the time it runs).
std::string DesktopExec(const std::string& handler) {
    if (handler.find('%') == std::string::npos) return DesktopExecArgument(handler) + " --scan %F";
    return "/bin/sh -c " + DesktopExecArgument("exec \"$0\" --scan \"$@\"") + " " + DesktopExecArgument(handler) +
           " %F";
}

// One word for a POSIX shell (and GLib's argument parser, which reads the same quotes): within single quotes,
// where nothing is special, each single quote closed, escaped and opened again.
std::string ShellWord(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Nemo reads '%' followed by a letter anywhere in its command as a token, and "%%" as one '%'.
std::string NemoLiteral(const std::string& text) {
    std::string literal;
    for (const char c : text) literal += c == '%' ? std::string("%%") : std::string(1, c);
    return literal;
}

std::string Label(const std::wstring& label) { return KeyFileValue(StringHelper::ToNarrow(label)); }

// Where one entry goes, below the data folder.
struct Place {
    fs::path folder;
    std::string name;
};

Place DesktopEntryPlace(const fs::path& data) { return {data / "applications", DesktopEntryName}; }
Place ServiceMenuPlace(const fs::path& data) { return {data / "kio" / "servicemenus", DesktopEntryName}; }
Place NemoActionPlace(const fs::path& data) { return {data / "nemo" / "actions", NemoActionName}; }
fs::path ScriptFolder(const fs::path& data) { return data / "nautilus" / "scripts"; }

// The folder, opened without following a link in its own place; an empty descriptor when it is not there.
FileSystemHelper::Descriptor OpenExistingFolder(const fs::path& folder) {
    FileSystemHelper::Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (descriptor.Get() < 0 && errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
        Fail("Couldn't open", folder, errno);
    return descriptor;
}

// Whether the entry at `name` is a regular file of ours, and then its identity.
bool OursAt(int folder, const std::string& name, struct stat& identity) {
    const FileSystemHelper::Descriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0 || ::fstat(file.Get(), &identity) != 0 || !S_ISREG(identity.st_mode)) return false;
    // Our files are small; a larger one is someone else's.
    std::string content(65536, '\0');
    const ssize_t got = ::read(file.Get(), content.data(), content.size());
    if (got <= 0) return false;
    content.resize(static_cast<std::size_t>(got));
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line))
        if (line == MarkerKey || line == ScriptMarker) return true;
    return false;
}

bool OursAt(int folder, const std::string& name) {
    struct stat identity {};
    return OursAt(folder, name, identity);
}

// Removes the entry when it is ours, and only the file that was looked at.
void RemoveOurs(int folder, const fs::path& folderPath, const std::string& name) {
    struct stat identity {};
    if (!OursAt(folder, name, identity)) return;
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != identity.st_dev ||
        now.st_ino != identity.st_ino)
        return;
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) Fail("Couldn't remove", folderPath / name, errno);
}

std::string TemporaryName() {
    std::random_device random;
    std::ostringstream name;
    name << ".corvane-" << std::hex << random() << random();
    return name.str();
}

// A new file beside the place, renamed over it: whatever stood there (a link included) is replaced, never
// followed or written through.
void WriteFile(const Place& place, const std::string& content, mode_t mode) {
    const FileSystemHelper::Descriptor folder = FileSystemHelper::Folder::Create(place.folder, 0755, 0755);
    if (folder.Get() < 0) Fail("Couldn't create the folder", place.folder, errno);
    const std::string temporary = TemporaryName();
    FileSystemHelper::Descriptor file(
        ::openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) Fail("Couldn't create a file in", place.folder, errno);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t got = ::write(file.Get(), content.data() + written, content.size() - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        written += static_cast<std::size_t>(got);
    }
    const int error = written < content.size()                                      ? (errno ? errno : EIO)
                      : ::fchmod(file.Get(), mode) != 0 || ::fsync(file.Get()) != 0 ? errno
                      : ::renameat(folder.Get(), temporary.c_str(), folder.Get(), place.name.c_str()) != 0 ? errno
                                                                                                           : 0;
    if (error != 0) {
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        Fail("Couldn't write", place.folder / place.name, error);
    }
}

// The script's names in every language, each once.
std::set<std::string> ScriptNames() {
    std::set<std::string> names;
    for (std::uint64_t id = 0; id < LabelCount; ++id) names.insert(StringHelper::ToNarrow(MenuText(id)));
    return names;
}

void RemoveScripts(const fs::path& data, const std::string& keep) {
    const fs::path folderPath = ScriptFolder(data);
    const FileSystemHelper::Descriptor folder = OpenExistingFolder(folderPath);
    if (folder.Get() < 0) return;
    for (const std::string& name : ScriptNames())
        if (name != keep) RemoveOurs(folder.Get(), folderPath, name);
}

bool AnyScript(const fs::path& data) {
    const FileSystemHelper::Descriptor folder = OpenExistingFolder(ScriptFolder(data));
    if (folder.Get() < 0) return false;
    for (const std::string& name : ScriptNames())
        if (OursAt(folder.Get(), name)) return true;
    return false;
}

bool Present(const Place& place) {
    const FileSystemHelper::Descriptor folder = OpenExistingFolder(place.folder);
    return folder.Get() >= 0 && OursAt(folder.Get(), place.name);
}

// Writes the entries of the scope with the label; `onlyPresent` keeps to the entries of ours that are there.
void WriteEntries(Scope scope, const std::wstring& label, const Installation& installation, bool onlyPresent) {
    const fs::path data = DataFolder(scope, installation);
    const std::string desktopEntry = DesktopEntry(label, installation);
    const std::string nemoAction = NemoAction(label, installation);
    const std::string script = NautilusScript(installation);
    for (const Place& place : {DesktopEntryPlace(data), ServiceMenuPlace(data)})
        if (!onlyPresent || Present(place)) WriteFile(place, desktopEntry, 0644);
    if (!onlyPresent || Present(NemoActionPlace(data))) WriteFile(NemoActionPlace(data), nemoAction, 0644);
    // Nautilus reads scripts from the user's own folder alone, and shows each under its file name.
    if (scope != Scope::User || (onlyPresent && !AnyScript(data))) return;
    const std::string name = StringHelper::ToNarrow(label);
    WriteFile({ScriptFolder(data), name}, script, 0755);
    RemoveScripts(data, name);
}

}  // namespace

Installation Installation::OfThisProgram() {
    return Installation(ProcessHelper::Process::ExecutablePath().parent_path());
}

fs::path DataFolder(Scope scope, const Installation& installation) {
    if (scope == Scope::Machine) {
        const char* folder = std::getenv("CORVANE_SHARE_DIR");
        return folder && folder[0] == '/' ? fs::path(folder) : installation.ShareFolder();
    }
    const auto folder = Platform::System::UserDataFolder();
    if (!folder) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("The user's data folder cannot be told"));
    return *folder;
}

std::string DesktopEntry(const std::wstring& label, const Installation& installation) {
    const std::string exec = KeyFileValue(DesktopExec(Utf8(installation.HandlerPath())));
    const std::string icon = KeyFileValue(Utf8(installation.IconPath()));
    const std::string name = Label(label);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           name +
           "\n"
           "NoDisplay=true\n"
           "Exec=" +
           exec +
           "\n"
           "Icon=" +
           icon +
           "\n"
           "MimeType=application/octet-stream;inode/directory;\n"
           "Actions=scan;\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n" +
           MarkerKey +
           "\n"
           "\n"
           "[Desktop Action scan]\n"
           "Name=" +
           name +
           "\n"
           "Icon=" +
           icon +
           "\n"
           "Exec=" +
           exec + "\n";
}

std::string NemoAction(const std::wstring& label, const Installation& installation) {
    const std::string name = Label(label);
    return "[Nemo Action]\n"
           "Name=" +
           name +
           "\n"
           "Comment=" +
           name +
           "\n"
           "Exec=" +
           KeyFileValue(NemoLiteral(ShellWord(Utf8(installation.HandlerPath()))) + " --scan %F") +
           "\n"
           "Icon-Name=" +
           KeyFileValue(Utf8(installation.IconPath())) +
           "\n"
           "Selection=notnone\n"
           "Extensions=any;\n" +
           MarkerKey + "\n";
}

std::string NautilusScript(const Installation& installation) {
    return std::string("#!/bin/sh\n") + ScriptMarker + "\n" + "exec " + ShellWord(Utf8(installation.HandlerPath())) +
           " --scan \"$@\"\n";
}

void Register(Scope scope, const Installation& installation) { WriteEntries(scope, MenuText(), installation, false); }

void Unregister(Scope scope, const Installation& installation) {
    const fs::path data = DataFolder(scope, installation);
    for (const Place& place : {DesktopEntryPlace(data), ServiceMenuPlace(data), NemoActionPlace(data)}) {
        const FileSystemHelper::Descriptor folder = OpenExistingFolder(place.folder);
        if (folder.Get() >= 0) RemoveOurs(folder.Get(), place.folder, place.name);
    }
    if (scope == Scope::User) RemoveScripts(data, std::string());
}

void RelabelUserEntries(std::uint64_t localeId, const Installation& installation) {
    WriteEntries(Scope::User, MenuText(localeId), installation, true);
}

}  // namespace CorvaneShellExtension
