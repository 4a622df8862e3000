// Registration on a copy of the install tree below a folder whose name holds a blank, a '$' and a single quote, into
// temporary data folders: the entries as the file managers' own rules read them, what runs when they are used,
// and which files registering and unregistering touch.

#include "CorvaneShellExtension/Registration.h"

#include "ConsoleRun.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using CorvaneShellExtension::Installation;
using CorvaneShellExtension::Scope;

// Group name, then key to value as the key-file format reads them (escapes undone).
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// The test's own key-file reader: groups, keys once each, comments and blank lines skipped, the format's escapes
// undone. Throws on anything the format does not allow.
KeyFile ReadKeyFile(const std::string& text) {
    // A key before the first group header is an error, which the empty `group` stands for until a
    // header is read.
    KeyFile file;
    std::istringstream lines(text);
    std::string line;
    std::string group;
    while (std::getline(lines, line)) {
        // Only a '#' in the first column makes a comment. The entries' marker is an ordinary key,
        // so it lands in the map like the others.
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') throw std::runtime_error("bad group line: " + line);
            group = line.substr(1, line.size() - 2);
            if (file.count(group)) throw std::runtime_error("group twice: " + group);
            // Indexing creates the group even when no key follows, so a repeated header is caught
            // and size() counts empty groups too.
            file[group];
            continue;
        }
        // The first '=' ends the key; later ones belong to the value.
        const std::size_t equals = line.find('=');
        if (group.empty() || equals == std::string::npos) throw std::runtime_error("bad line: " + line);
        std::string value;
        const std::string raw = line.substr(equals + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                value += raw[i];
                continue;
            }
            // This undoes KeyFileValue alone, not the quoting inside an Exec. A '$' in the path is
            // written as \$ by DesktopExecArgument and as \\$ in the file; here it comes back as
            // \$, which DesktopExecWords then reads.
            if (++i == raw.size()) throw std::runtime_error("a lone backslash ends: " + line);
            const std::map<char, char> escapes = {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
            // A backslash before '$' or a quote is no key-file escape, so an Exec value written
            // without its second round of escaping throws here.
            if (!escapes.count(raw[i])) throw std::runtime_error("unknown escape in: " + line);
            value += escapes.at(raw[i]);
        }
        // emplace leaves an existing key alone and reports false, which is how a duplicate shows.
        if (!file[group].emplace(line.substr(0, equals), value).second) throw std::runtime_error("key twice: " + line);
    }
    return file;
}

// "%%" read as one '%', as both the desktop entry's and the Nemo action's commands read it.
std::string SinglePercents(const std::string& word) {
    // Pairs are consumed from the left without overlap: "100%%" gives "100%", "%%%%" gives "%%",
    // and a single '%' as in "%F" stays, so the field code can still be compared by name.
    std::string literal;
    for (std::size_t i = 0; i < word.size(); ++i) {
        literal += word[i];
        if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') ++i;
    }
    return literal;
}

// A desktop entry's Exec value split by the Desktop Entry rules: words at blanks, a double-quoted word with '"',
// '`', '$' and '\' taken after a backslash, and "%%" a literal '%'.
std::vector<std::string> DesktopExecWords(const std::string& exec) {
    // Takes the value after ReadKeyFile has undone the file's escapes. Each turn of the loop skips
    // one blank or reads one whole word.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (exec[i] == '"') {
            // The loop starts one past the opening quote and has no end condition of its own: it
            // leaves at the closing quote or throws at the end of the text.
            for (++i;; ++i) {
                if (i == exec.size()) throw std::runtime_error("unclosed quote: " + exec);
                if (exec[i] == '"') break;
                if (exec[i] == '\\') {
                    // Within double quotes a backslash may stand before these four characters
                    // only; before another one, or at the very end, the value is malformed.
                    if (i + 1 == exec.size() || std::string("\"`$\\").find(exec[i + 1]) == std::string::npos)
                        throw std::runtime_error("bad escape: " + exec);
                    // Stepping over the backslash makes the next character plain text, so an
                    // escaped '"' does not close the word.
                    ++i;
                }
                word += exec[i];
            }
            // Moves past the closing quote; without it the quote would be read as the start of
            // another word.
            ++i;
        } else {
            while (i < exec.size() && exec[i] != ' ') {
                // Words such as --scan and %F stand unquoted. A path that lost its quotes is
                // refused here as soon as it holds one of these characters.
                if (std::string("\"'\\$`").find(exec[i]) != std::string::npos)
                    throw std::runtime_error("reserved character outside quotes: " + exec);
                word += exec[i++];
            }
        }
        // Percent signs are halved only once the word is complete, after quotes and backslashes
        // are gone.
        words.push_back(SinglePercents(word));
    }
    return words;
}

// A command split as a POSIX shell (and GLib's argument parser) splits it, for the quotes the action uses:
// single quotes, and a backslash outside them taking the next character.
std::vector<std::string> ShellWords(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that '' counts as an empty word, while several blanks in a
    // row add none.
    bool inWord = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            // Nothing is special between single quotes, so the text is taken whole up to the next
            // one. ShellWord writes a'b as 'a'\''b': the quoted a, the escaped quote and the
            // quoted b are joined into one word because no blank parts them.
            const std::size_t end = command.find('\'', i + 1);
            if (end == std::string::npos) throw std::runtime_error("unclosed quote: " + command);
            word += command.substr(i + 1, end - i - 1);
            // Leaves the index on the closing quote, which the loop's own step then passes.
            i = end;
            inWord = true;
        } else if (c == '\\') {
            if (++i == command.size()) throw std::runtime_error("a lone backslash ends: " + command);
            word += command[i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it.
    if (inWord) words.push_back(word);
    return words;
}

// The Nemo action's command: split as above, then "%%" a literal '%'.
std::vector<std::string> NemoWords(const std::string& command) {
    // NemoLiteral doubles the '%' after the quoting is done, so it is undone here after the
    // splitting. ShellWords passes '%' through untouched, and the doubled signs are still side by
    // side.
    std::vector<std::string> words = ShellWords(command);
    for (std::string& word : words) word = SinglePercents(word);
    return words;
}

// Runs a program with exactly these arguments, no shell between; its exit code.
int RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
    // argv holds bare pointers into `path` and `copies`. Both must stay alive and unchanged from
    // here until the child has called execv.
    std::vector<char*> argv;
    std::string path = program.string();
    argv.push_back(path.data());
    // execv wants writable strings, which the const arguments cannot give.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // execv returns only when it fails. The child then leaves by _exit, which skips the test
    // program's exit handlers and buffered output, with the 127 that shells use for a command not
    // found.
    if (child == 0) {
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code; -1 keeps it apart from the codes 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last newline adds no empty element, so the stub's output gives one element per argument as
// long as no argument holds a newline itself.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

// Each test gets its own install tree and user data folder below one temporary folder. The fields
// are initialised in the order they are declared, and each path builds on those above it, so that
// order must be kept.
class RegistrationTest : public testing::Test {
  protected:
    void SetUp() override {
        // Register takes its label from the stored language. Without this, a locale saved by an
        // earlier test would change the script's file name and the names in the entries.
        boost::filesystem::remove(CorvaneCommon::LocalizationOptions::LanguageFile());
        // Only the install folder is made. `data_` is left missing on purpose: several tests take
        // its absence as proof that nothing was written.
        fs::create_directories(installFolder_);
        // The handler is a stub that writes each argument it received on a line of its own.
        CorvaneTestSupport::WriteFile(
            handler_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + received_.string() + "\"\n");
        ::chmod(handler_.c_str(), 0755);
        // The install folder's own "share" is the built install tree's: the icon the entries name is there only
        // where the install tree keeps it.
        fs::create_symlink(fs::path(CORVANE_INSTALL_DIR) / "share", installFolder_ / "share");
    }

    static std::string Read(const fs::path& path) { return CorvaneTestSupport::ReadFile(path); }
    // lstat reports a link's own mode, not its target's. A missing path gives 0, which matches
    // none of the modes the tests expect.
    static mode_t Mode(const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
    // Every file below the folder with its bytes, links as "-> target".
    static std::map<std::string, std::string> Tree(const fs::path& folder) {
        // Folders are listed too, with a '/' after the name, so comparing two trees or counting
        // one also shows stray folders and leftover temporary files.
        std::map<std::string, std::string> files;
        // A folder that is not there reads the same as an empty one; tests that must tell them
        // apart ask fs::exists.
        if (!fs::exists(folder)) return files;
        for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
            // Names relative to the folder let the expected maps be written without the temporary
            // path.
            const std::string name = it->path().lexically_relative(folder).string();
            // The link check comes first and works on the link itself, so a link to a file is
            // never shown with the file's bytes.
            if (fs::is_symlink(it->symlink_status()))
                files[name] = "-> " + fs::read_symlink(it->path()).string();
            else if (fs::is_regular_file(it->symlink_status()))
                files[name] = Read(it->path());
            else
                files[name + "/"] = "";
        }
        return files;
    }

    // Declared first, so it is destroyed last, after the environment guards and paths that refer
    // to it.
    const CorvaneTestSupport::TemporaryFolder folder_;
    // Each odd part tries one layer of quoting: the blanks split words, $HOME would be expanded by
    // a shell, the quotes would end a single-quoted word, and the '%' makes DesktopExec choose its
    // /bin/sh form.
    const fs::path top_ = folder_.Path() / "Program Files 100% $HOME 'q'";
    // The two levels matter: ShareFolder() climbs both and must arrive at `top_`/share.
    const fs::path installFolder_ = top_ / "Corvane" / "11";
    const Installation installation_{installFolder_};
    const fs::path handler_ = installation_.HandlerPath();
    const fs::path received_ = folder_.Path() / "received";
    const fs::path data_ = folder_.Path() / "data";
    // Has to be an absolute path for user scope to write here and not in the home folder of
    // whoever runs the tests.
    const CorvaneTestSupport::ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_.string()};
    // An absolute value inherited from the environment would send machine-wide entries there and
    // not to `top_`/share.
    const CorvaneTestSupport::ScopedEnvironment share_{"CORVANE_SHARE_DIR", std::nullopt};
};

TEST_F(RegistrationTest, TheUsersEntriesAreWhereTheFileManagersLookWithTheirModes) {
    CorvaneShellExtension::Register(Scope::User, installation_);
    // WriteFile creates its file as 0600 and sets the final mode with fchmod, so these modes do
    // not depend on the umask.
    EXPECT_EQ(Mode(data_ / "applications" / "CorvaneShellExtension.desktop"), 0644u);
    EXPECT_EQ(Mode(data_ / "kio" / "servicemenus" / "CorvaneShellExtension.desktop"), 0644u);
    EXPECT_EQ(Mode(data_ / "nemo" / "actions" / "corvane-scan.nemo_action"), 0644u);
    // The script alone must be executable, since the file manager runs it directly.
    EXPECT_EQ(Mode(data_ / "nautilus" / "scripts" / "Scan with Corvane"), 0755u);
    for (const char* folder : {"applications", "kio/servicemenus", "nemo/actions", "nautilus/scripts"})
        EXPECT_EQ(Mode(data_ / folder), 0755u) << folder;
    // Four files and seven folders: applications, kio, kio/servicemenus, nemo, nemo/actions,
    // nautilus and nautilus/scripts. A temporary file left behind would raise the count.
    EXPECT_EQ(Tree(data_).size(), 4u + 7u);
    EXPECT_EQ(Read(data_ / "applications" / "CorvaneShellExtension.desktop"),
              Read(data_ / "kio" / "servicemenus" / "CorvaneShellExtension.desktop"));
}

TEST_F(RegistrationTest, MachineWideTheEntriesGoBelowTheInstallTreesShareOrTheSettingsFolderWithoutAScript) {
    CorvaneShellExtension::Register(Scope::Machine, installation_);
    // Not the install folder's own "share", which SetUp links to the built tree and which holds
    // the icon.
    const fs::path share = top_ / "share";
    EXPECT_TRUE(fs::is_regular_file(share / "applications" / "CorvaneShellExtension.desktop"));
    EXPECT_TRUE(fs::is_regular_file(share / "kio" / "servicemenus" / "CorvaneShellExtension.desktop"));
    EXPECT_TRUE(fs::is_regular_file(share / "nemo" / "actions" / "corvane-scan.nemo_action"));
    EXPECT_FALSE(fs::exists(share / "nautilus"));
    // Machine scope must leave the user's data folder alone.
    EXPECT_FALSE(fs::exists(data_));
    const fs::path elsewhere = folder_.Path() / "system share";
    // Lives to the end of the test, so the Register and the Unregister below both work on
    // `elsewhere`.
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_SHARE_DIR", elsewhere.string());
    CorvaneShellExtension::Register(Scope::Machine, installation_);
    // Three files and five folders: applications, kio, kio/servicemenus, nemo and nemo/actions;
    // there is no script in this scope.
    EXPECT_EQ(Tree(elsewhere).size(), 3u + 5u);
    CorvaneShellExtension::Unregister(Scope::Machine, installation_);
    // Unregistering takes the three files and leaves the folders it once made.
    EXPECT_EQ(Tree(elsewhere).size(), 5u);
    // The first set is untouched, because the folder is resolved anew on each call and now names
    // `elsewhere`.
    EXPECT_TRUE(fs::is_regular_file(share / "nemo" / "actions" / "corvane-scan.nemo_action"));
}

TEST_F(RegistrationTest, EveryDesktopEntryPassesTheValidatorSilently) {
    CorvaneShellExtension::Register(Scope::User, installation_);
    CorvaneShellExtension::Register(Scope::Machine, installation_);
    // Saved only after the first two registrations, so the validator sees English entries in two
    // folders and a Cyrillic name in the third.
    CorvaneCommon::LocalizationOptions::SaveLocale(7);
    const fs::path russian = folder_.Path() / "russian";
    {
        // The block restricts the changed folder to this one registration.
        const CorvaneTestSupport::ScopedEnvironment home("XDG_DATA_HOME", russian.string());
        CorvaneShellExtension::Register(Scope::User, installation_);
    }
    for (const fs::path& data : {data_, top_ / "share", russian}) {
        for (const char* folder : {"applications", "kio/servicemenus"}) {
            const fs::path entry = data / folder / "CorvaneShellExtension.desktop";
            const CorvaneCommandLineTests::ConsoleRun run =
                CorvaneCommandLineTests::RunConsoleProgram("/usr/bin/desktop-file-validate", {entry.string()});
            EXPECT_EQ(run.exitCode, 0) << entry;
            // The validator can print warnings and still exit with 0, so the exit code alone would
            // not show them.
            EXPECT_EQ(run.output + run.errors, "") << entry;
        }
    }
}

// The entries name the tray's icon where the install tree has it, below the install folder.
TEST_F(RegistrationTest, TheIconTheEntriesNameIsTheInstallTreesOwn) {
    // Points straight at the built install tree, while `installation_` reaches the same icon
    // through the "share" link that SetUp makes.
    const Installation built{fs::path(CORVANE_INSTALL_DIR)};
    EXPECT_TRUE(fs::is_regular_file(built.IconPath())) << built.IconPath();
    CorvaneShellExtension::Register(Scope::User, installation_);
    const KeyFile entry = ReadKeyFile(Read(data_ / "applications" / "CorvaneShellExtension.desktop"));
    const fs::path icon = entry.at("Desktop Entry").at("Icon");
    EXPECT_EQ(icon, installFolder_ / "share" / "icons" / "hicolor" / "scalable" / "apps" / "corvane-tray-active.svg");
    // Checks that the path survives the key file's escaping and still leads to a real file.
    EXPECT_TRUE(fs::is_regular_file(icon)) << icon;
    EXPECT_TRUE(fs::is_regular_file(
        ReadKeyFile(Read(data_ / "nemo" / "actions" / "corvane-scan.nemo_action")).at("Nemo Action").at("Icon-Name")));
}

// GLib's own launcher (as a file manager of the session starts the entry) runs the handler with the chosen files, from
// an install path with blanks, a '%', a '$' and a quote.
TEST_F(RegistrationTest, TheDesktopEntryLaunchedAsAFileManagerDoesHandsTheHandlerTheFiles) {
    CorvaneShellExtension::Register(Scope::User, installation_);
    // A blank and a '%' in the chosen file's name too: it is put in for %F at launch and must not
    // be split or read as a field code.
    const fs::path chosen = folder_.Path() / "a 50% file";
    CorvaneTestSupport::WriteFile(chosen, "x");
    const CorvaneCommandLineTests::ConsoleRun run = CorvaneCommandLineTests::RunConsoleProgram(
        "/usr/bin/gio",
        {"launch", (data_ / "applications" / "CorvaneShellExtension.desktop").string(), chosen.string(), "/etc"});
    // Success here says only that the launch was accepted. The wait below looks for three lines,
    // --scan and the two paths, since the handler may still be writing.
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    // gio leaves the handler running on its own.
    EXPECT_EQ(Lines(CorvaneTestSupport::WaitForLines(received_, 3, std::chrono::seconds(5)).value_or(std::string())),
              (std::vector<std::string>{"--scan", chosen.string(), "/etc"}));
}

TEST_F(RegistrationTest, TheEntriesReadBackGroupByGroupAndEachCommandNamesTheHandlerAndScan) {
    CorvaneShellExtension::Register(Scope::User, installation_);
    const std::string icon = installation_.IconPath().string();
    const KeyFile entry = ReadKeyFile(Read(data_ / "kio" / "servicemenus" / "CorvaneShellExtension.desktop"));
    // ASSERT, because the at() calls below would throw on a missing group.
    ASSERT_EQ(entry.size(), 2u);
    const auto& main = entry.at("Desktop Entry");
    EXPECT_EQ(main.at("Type"), "Application");
    EXPECT_EQ(main.at("Name"), "Scan with Corvane");
    EXPECT_EQ(main.at("NoDisplay"), "true");
    EXPECT_EQ(main.at("Icon"), icon);
    EXPECT_EQ(main.at("MimeType"), "application/octet-stream;inode/directory;");
    EXPECT_EQ(main.at("Actions"), "scan;");
    EXPECT_EQ(main.at("X-KDE-ServiceTypes"), "KonqPopupMenu/Plugin");
    // An entry carries one label, in the language chosen when it was written, and no translated
    // names; that is why a change of language has to rewrite the files.
    EXPECT_EQ(main.count("Name[ru]"), 0u);
    const auto& action = entry.at("Desktop Action scan");
    EXPECT_EQ(action.at("Name"), "Scan with Corvane");
    EXPECT_EQ(action.at("Icon"), icon);
    // The handler's path holds a '%': the shell starts it (see LaunchedAsAFileManagerDoes).
    const std::vector<std::string> expected = {handler_.string(), "--scan", "%F"};
    // With sh -c the word after the command text becomes $0, here the handler, and the files put
    // in for %F become "$@". The path is thus passed as data and never parsed by the shell.
    const std::vector<std::string> throughTheShell = {"/bin/sh", "-c", "exec \"$0\" --scan \"$@\"", handler_.string(),
                                                      "%F"};
    EXPECT_EQ(DesktopExecWords(main.at("Exec")), throughTheShell);
    // The main group and its action hold the same command, so a change to one must reach the
    // other.
    EXPECT_EQ(DesktopExecWords(action.at("Exec")), throughTheShell);

    const KeyFile nemo = ReadKeyFile(Read(data_ / "nemo" / "actions" / "corvane-scan.nemo_action"));
    ASSERT_EQ(nemo.size(), 1u);
    const auto& nemoAction = nemo.at("Nemo Action");
    EXPECT_EQ(nemoAction.at("Name"), "Scan with Corvane");
    EXPECT_EQ(nemoAction.at("Icon-Name"), icon);
    EXPECT_EQ(nemoAction.at("Selection"), "notnone");
    EXPECT_EQ(nemoAction.at("Extensions"), "any;");
    // The Nemo action needs no shell for a path with a '%': NemoLiteral doubles the sign and the
    // handler is named directly.
    EXPECT_EQ(NemoWords(nemoAction.at("Exec")), expected);
}

TEST_F(RegistrationTest, QuotingHoldsForEveryCharacterAPathMayCarry) {
    // Every character each format treats specially, in a folder name of the install path.
    const fs::path odd = folder_.Path() / "a\"b`c$d\\e%f'g h\ti;j&k|l*m?n<o>p(q)r#s~t";
    // One backslash in this path becomes two in the quoted argument and four in the file, and the
    // tab is written as \t. The readers must undo both layers in the opposite order to get the
    // path back.
    const Installation installation(odd / "Corvane" / "11");
    const std::vector<std::string> expected = {installation.HandlerPath().string(), "--scan", "%F"};
    // The content is built in memory from the path alone; the install folder does not exist yet at
    // this point.
    const KeyFile entry = ReadKeyFile(CorvaneShellExtension::DesktopEntry(L"Scan with Corvane", installation));
    EXPECT_EQ(DesktopExecWords(entry.at("Desktop Entry").at("Exec")),
              (std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" --scan \"$@\"",
                                        installation.HandlerPath().string(), "%F"}));
    // Without a '%' the handler is the command itself.
    const Installation plain(folder_.Path() / "a\"b`c$d\\e'g h;j&k|l*m?n<o>p(q)r#s~t" / "Corvane" / "11");
    EXPECT_EQ(DesktopExecWords(ReadKeyFile(CorvaneShellExtension::DesktopEntry(L"Scan with Corvane", plain))
                                   .at("Desktop Entry")
                                   .at("Exec")),
              (std::vector<std::string>{plain.HandlerPath().string(), "--scan", "%F"}));
    // The icon is not a command: it gets only the key file's escaping, so its '%' stays single.
    EXPECT_EQ(entry.at("Desktop Entry").at("Icon"), installation.IconPath().string());
    const KeyFile nemo = ReadKeyFile(CorvaneShellExtension::NemoAction(L"Scan with Corvane", installation));
    EXPECT_EQ(NemoWords(nemo.at("Nemo Action").at("Exec")), expected);
    // The script, run by the shell with two names, hands the handler exactly those.
    fs::create_directories(installation.HandlerPath().parent_path());
    // The stub has the path of `received_` written into it, so a copy run from another folder
    // still reports to the same file.
    fs::copy_file(handler_, installation.HandlerPath());
    const fs::path script = folder_.Path() / "script";
    CorvaneTestSupport::WriteFile(script, CorvaneShellExtension::NautilusScript(installation));
    ::chmod(script.c_str(), 0755);
    // The script replaces itself with the handler by exec, so this 0 is the stub's own exit code.
    EXPECT_EQ(RunProgram(script, {"first name", "it's $HOME"}), 0);
    EXPECT_EQ(Lines(Read(received_)), (std::vector<std::string>{"--scan", "first name", "it's $HOME"}));
}

TEST_F(RegistrationTest, TheNautilusScriptRunWithTwoNamesHandsTheHandlerExactlyThose) {
    CorvaneShellExtension::Register(Scope::User, installation_);
    const fs::path script = data_ / "nautilus" / "scripts" / "Scan with Corvane";
    // The second name starts with a dash and holds quotes, a backslash and $1. It comes through
    // whole because the script passes "$@" in quotes and the stub prints with printf '%s\n'.
    EXPECT_EQ(RunProgram(script, {"a file", "-x \"quoted\" \\ $1"}), 0);
    EXPECT_EQ(Lines(Read(received_)), (std::vector<std::string>{"--scan", "a file", "-x \"quoted\" \\ $1"}));
}

TEST_F(RegistrationTest, RegisteringTwiceGivesTheSameBytesAndUnregisteringTakesOnlyOurFiles) {
    CorvaneShellExtension::Register(Scope::User, installation_);
    const auto first = Tree(data_);
    CorvaneShellExtension::Register(Scope::User, installation_);
    // Equal trees mean equal names as well as bytes, so the second run left no extra file either.
    EXPECT_EQ(Tree(data_), first);
    // Another's files beside ours, and one in our file's place that lacks the marker.
    for (const char* folder : {"applications", "kio/servicemenus", "nemo/actions", "nautilus/scripts"})
        CorvaneTestSupport::WriteFile(data_ / folder / "other", "[Desktop Entry]\nName=other\n");
    // This is the script name for locale id 1, so RemoveScripts does look at it and must spare it
    // for want of the marker. The files called "other" are never looked up at all.
    CorvaneTestSupport::WriteFile(data_ / "nautilus" / "scripts" / "Scannen mit Corvane", "#!/bin/sh\n");
    CorvaneShellExtension::Unregister(Scope::User, installation_);
    const std::map<std::string, std::string> left = {{"applications/", ""},
                                                     {"applications/other", "[Desktop Entry]\nName=other\n"},
                                                     {"kio/", ""},
                                                     {"kio/servicemenus/", ""},
                                                     {"kio/servicemenus/other", "[Desktop Entry]\nName=other\n"},
                                                     {"nemo/", ""},
                                                     {"nemo/actions/", ""},
                                                     {"nemo/actions/other", "[Desktop Entry]\nName=other\n"},
                                                     {"nautilus/", ""},
                                                     {"nautilus/scripts/", ""},
                                                     {"nautilus/scripts/other", "[Desktop Entry]\nName=other\n"},
                                                     {"nautilus/scripts/Scannen mit Corvane", "#!/bin/sh\n"}};
    EXPECT_EQ(Tree(data_), left);
    // With nothing of ours left, unregistering is a quiet no-op and does not throw.
    CorvaneShellExtension::Unregister(Scope::User, installation_);
    EXPECT_EQ(Tree(data_), left);
}

TEST_F(RegistrationTest, ALinkPlantedAtATargetIsReplacedNeverFollowedAndNeverRemoved) {
    const fs::path victim = folder_.Path() / "victim";
    CorvaneTestSupport::WriteFile(victim, "precious\n");
    const fs::path entry = data_ / "applications" / "CorvaneShellExtension.desktop";
    const fs::path script = data_ / "nautilus" / "scripts" / "Scan with Corvane";
    fs::create_directories(entry.parent_path());
    fs::create_directories(script.parent_path());
    // Both links are in place before registering, one at an entry and one at the script, since the
    // two are written by separate calls.
    fs::create_symlink(victim, entry);
    fs::create_symlink(victim, script);
    CorvaneShellExtension::Register(Scope::User, installation_);
    EXPECT_EQ(Read(victim), "precious\n");
    // symlink_status looks at the path itself, so a link left in place would fail here even though
    // its target is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(script)));
    // A link to one of our own files, where ours would be, is not ours to remove.
    const fs::path nemo = data_ / "nemo" / "actions" / "corvane-scan.nemo_action";
    // The moved file still carries the marker. Following the link would therefore find a file of
    // ours; OursAt opens with O_NOFOLLOW, fails on the link and leaves it alone.
    fs::rename(nemo, folder_.Path() / "moved");
    fs::create_symlink(folder_.Path() / "moved", nemo);
    CorvaneShellExtension::Unregister(Scope::User, installation_);
    EXPECT_TRUE(fs::is_symlink(nemo));
    EXPECT_TRUE(fs::exists(folder_.Path() / "moved"));
    // The entry became a regular file with the marker when it was registered, so unlike the link
    // it is removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
    EXPECT_EQ(Read(victim), "precious\n");
}

TEST_F(RegistrationTest, TheLabelFollowsTheStoredLanguageAndRelabellingTouchesOnlyWhatIsRegistered) {
    // Nothing is registered yet, so each presence check fails and WriteEntries returns before it
    // makes a folder.
    CorvaneShellExtension::RelabelUserEntries(7, installation_);
    EXPECT_FALSE(fs::exists(data_));
    CorvaneShellExtension::Register(Scope::User, installation_);
    // Leaves a partial registration: relabelling must rewrite the others and not bring this one
    // back.
    fs::remove(data_ / "kio" / "servicemenus" / "CorvaneShellExtension.desktop");
    CorvaneShellExtension::RelabelUserEntries(7, installation_);
    const std::string russian = "Проверить с помощью Corvane";
    EXPECT_EQ(
        ReadKeyFile(Read(data_ / "applications" / "CorvaneShellExtension.desktop")).at("Desktop Entry").at("Name"),
        russian);
    EXPECT_EQ(ReadKeyFile(Read(data_ / "nemo" / "actions" / "corvane-scan.nemo_action")).at("Nemo Action").at("Name"),
              russian);
    EXPECT_FALSE(fs::exists(data_ / "kio" / "servicemenus" / "CorvaneShellExtension.desktop"));
    // AnyScript searches under the names of all languages, so the English script counts as
    // present. The Russian one is written first, and then RemoveScripts drops the others of ours.
    EXPECT_EQ(Tree(data_ / "nautilus" / "scripts"),
              (std::map<std::string, std::string>{{russian, CorvaneShellExtension::NautilusScript(installation_)}}));
    // Registering again takes the stored language, and the Russian script goes.
    CorvaneShellExtension::Register(Scope::User, installation_);
    // Relabelling used the id it was given and stored nothing. The language file is still missing,
    // so Register falls back to the English label.
    EXPECT_EQ(Tree(data_ / "nautilus" / "scripts").count("Scan with Corvane"), 1u);
    EXPECT_EQ(Tree(data_ / "nautilus" / "scripts").size(), 1u);
    // Now the language is stored as well, and the same Register call gives the Russian script.
    CorvaneCommon::LocalizationOptions::SaveLocale(7);
    CorvaneShellExtension::Register(Scope::User, installation_);
    EXPECT_EQ(Tree(data_ / "nautilus" / "scripts").count(russian), 1u);
    EXPECT_EQ(Tree(data_ / "nautilus" / "scripts").size(), 1u);
}

TEST_F(RegistrationTest, AnInstallPathThatIsNotUtf8IsRefusedBeforeAnythingIsWritten) {
    // The byte 0xFF occurs in no valid UTF-8 text, though a Linux file name may hold it.
    const Installation installation(folder_.Path() / "bad\xff" / "Corvane" / "11");
    try {
        CorvaneShellExtension::Register(Scope::User, installation);
        // Reached only if Register returns without throwing.
        FAIL() << "registered";
    } catch (const std::exception& failure) {
        EXPECT_NE(std::string(failure.what()).find("is not UTF-8 text"), std::string::npos) << failure.what();
    }
    // WriteEntries builds all the contents before it writes the first file, so a refused path
    // leaves not even a folder. Building each one just before its write would lose that.
    EXPECT_FALSE(fs::exists(data_));
}

// The built program, copied into the install tree, finds it from its own file.
TEST_F(RegistrationTest, TheProgramRegistersAndUnregistersFromItsOwnInstallTree) {
    // The stub has to go first: copy_file refuses a target that exists.
    fs::remove(handler_);
    fs::copy_file(CORVANE_SHELL_EXTENSION_PROGRAM, handler_);
    const CorvaneCommandLineTests::ConsoleRun registered =
        CorvaneCommandLineTests::RunConsoleProgram(handler_, {"--register", "--user"});
    EXPECT_EQ(registered.exitCode, 0) << registered.errors;
    EXPECT_EQ(registered.errors, "");
    // The expected bytes come from the test's own `installation_`, so equality shows that the
    // program worked out the same install folder from its own file.
    EXPECT_EQ(Read(data_ / "nemo" / "actions" / "corvane-scan.nemo_action"),
              CorvaneShellExtension::NemoAction(L"Scan with Corvane", installation_));
    // Without --user the scope is machine-wide, and the entries go to `top_`/share.
    EXPECT_EQ(CorvaneCommandLineTests::RunConsoleProgram(handler_, {"--register"}).exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(top_ / "share" / "applications" / "CorvaneShellExtension.desktop"));
    EXPECT_EQ(CorvaneCommandLineTests::RunConsoleProgram(handler_, {"--unregister", "--user"}).exitCode, 0);
    // The two scopes are removed by separate calls; neither touches the other's files.
    EXPECT_EQ(CorvaneCommandLineTests::RunConsoleProgram(handler_, {"--unregister"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(data_ / "nemo" / "actions" / "corvane-scan.nemo_action"));
    EXPECT_FALSE(fs::exists(top_ / "share" / "applications" / "CorvaneShellExtension.desktop"));
    // A data folder that cannot be made: the reason, and exit 1.
    CorvaneTestSupport::WriteFile(folder_.Path() / "file", "");
    // A regular file stands where a parent folder would be needed, so creating the data folder
    // fails whatever rights the user has.
    const CorvaneCommandLineTests::ConsoleRun failed = CorvaneCommandLineTests::RunConsoleProgram(
        handler_, {"--register", "--user"}, {"XDG_DATA_HOME=" + (folder_.Path() / "file" / "data").string()});
    EXPECT_EQ(failed.exitCode, 1);
    // rfind with position 0 tests for a prefix; the path and the system's reason follow it.
    EXPECT_EQ(failed.errors.rfind("Couldn't register: Couldn't create the folder ", 0), 0u) << failed.errors;
}

}  // namespace
