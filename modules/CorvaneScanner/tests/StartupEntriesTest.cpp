// The quick scan's start-up entries and running programs: what each kind of entry is read to run, split as the
// program that reads it splits it, and what a root of start-up entries and the running processes give to scan.

#include "CorvaneTestSupport/ProcessTable.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "ProcessReader.h"
#include "RunningPrograms.h"
#include "StartupEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneScanner::Detail::ListedFile;
using CorvaneScanner::Detail::ListedFiles;
using CorvaneScannerHistory::NotScannedReason;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Words = std::vector<std::string>;

struct ParseCase {
    const char* name;
    std::string text;
    Words programs;
};

void ExpectPrograms(const std::vector<ParseCase>& cases, const std::function<Words(const std::string&)>& parse) {
    for (const ParseCase& sample : cases) EXPECT_EQ(parse(sample.text), sample.programs) << sample.name;
}

TEST(StartupEntryReadingTest, AUnitRunsTheFirstWordOfEachCommandLine) {
    ExpectPrograms(
        {
            {"plain", "[Service]\nExecStart=/usr/bin/tool --flag\n", {"/usr/bin/tool"}},
            {"every command key, prefixes off",
             "[Service]\nExecStartPre=-/bin/pre\nExecStart=@/usr/sbin/daemon daemon-name\nExecStartPost=+:!/bin/post\n"
             "ExecCondition=!!/bin/check\nExecReload=/bin/kill -HUP $MAINPID\nExecStop=/bin/stop\n"
             "ExecStopPost=/bin/after\n",
             {"/bin/pre", "/usr/sbin/daemon", "/bin/post", "/bin/check", "/bin/kill", "/bin/stop", "/bin/after"}},
            {"quotes and escapes",
             "ExecStart=\"/opt/my tool/run\" 'a b'\nExecStop=/opt/x\\x20y/stop\n",
             {"/opt/my tool/run", "/opt/x y/stop"}},
            {"a continued line", "ExecStart=/usr/bin/long \\\n  --option\n", {"/usr/bin/long"}},
            {"spaces around the key", "  ExecStart = /usr/bin/spaced\n", {"/usr/bin/spaced"}},
            {"a bare name, for the search folders", "ExecStart=sleep 10\n", {"sleep"}},
            {"comments, other keys and lists of paths",
             "# ExecStart=/bin/commented\n; ExecStart=/bin/also\nExecSearchPath=/opt/bin\nExecPaths=/opt\n"
             "Description=ExecStart=/bin/no\nExecStart=\n",
             {}},
            {"an unterminated quote", "ExecStart=\"/usr/bin/open\n", {}},
            {"carriage returns", "ExecStart=/usr/bin/dos\r\n", {"/usr/bin/dos"}},
        },
        [](const std::string& text) { return CorvaneScanner::Detail::UnitPrograms(text); });
}

TEST(StartupEntryReadingTest, ADesktopEntryRunsItsExecAndTryExecProgram) {
    ExpectPrograms(
        {
            {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/applet --tray %U\n", {"/usr/bin/applet"}},
            {"quoted, with the value's escapes",
             "[Desktop Entry]\nExec=\"/opt/my app/run\" \"an \\\\\"argument\\\\\"\"\nTryExec=/opt/my\\sapp/run\n",
             {"/opt/my app/run", "/opt/my app/run"}},
            {"a bare name", "[Desktop Entry]\nExec=applet\n", {"applet"}},
            {"only the entry's own group", "[Desktop Action New]\nExec=/usr/bin/action\n[Desktop Entry]\nName=x\n", {}},
            {"a localised key is another key", "[Desktop Entry]\nExec[de]=/usr/bin/german\n", {}},
            {"an unterminated quote", "[Desktop Entry]\nExec=\"/usr/bin/open\n", {}},
        },
        [](const std::string& text) { return CorvaneScanner::Detail::DesktopEntryPrograms(text); });
}

TEST(StartupEntryReadingTest, ACrontabRunsTheProgramOfEachJob) {
    ExpectPrograms(
        {
            {"the system's, with users",
             "SHELL=/bin/sh\nPATH = /usr/bin\n# m h dom mon dow user command\n"
             "17 * * * * root cd / && run-parts --report /etc/cron.hourly\n"
             "@reboot root /usr/local/bin/at-boot > /dev/null 2>&1\n"
             "*/5 * * * * nobody LANG=C /opt/job \"with args\" % input\n",
             {"cd", "/usr/local/bin/at-boot", "/opt/job"}},
            {"an escaped percent sign", "0 0 * * * root /opt/per\\%cent\n", {"/opt/per%cent"}},
            {"what a shell would expand is no program",
             "0 0 * * * root $HOME/bin/job\n0 0 * * * root `which job`\n0 0 * * * root ~/job\n"
             "0 0 * * * root /opt/*/job\n0 0 * * *\n",
             {}},
        },
        [](const std::string& text) { return CorvaneScanner::Detail::CrontabPrograms(text, true); });
    EXPECT_EQ(CorvaneScanner::Detail::CrontabPrograms("@daily /home/u/bin/backup\n30 2 * * 1 'quoted job' -v\n", false),
              (Words{"/home/u/bin/backup", "quoted job"}));
}

TEST(StartupEntryReadingTest, AProfileReadsTheFilesItSources) {
    ExpectPrograms(
        {
            {"the usual forms",
             ". /etc/bash.bashrc\nsource ~/.aliases\nif [ -f \"$HOME/.bashrc\" ]; then\n    . \"$HOME/.bashrc\"\nfi\n"
             "[ -f ~/.local ] && . ~/.local\ntest -r /opt/env || source '/opt/other env'\n"
             "{ . \"${HOME}/.braced\"; }\n",
             {"/etc/bash.bashrc", "~/.aliases", "$HOME/.bashrc", "~/.local", "/opt/other env", "${HOME}/.braced"}},
            {"not a source", "./script.sh\n.hidden\nsourced=1\necho . /tmp/x\n# . /tmp/comment\n", {}},
        },
        [](const std::string& text) { return CorvaneScanner::Detail::ProfileSourcedFiles(text); });
}

TEST(StartupEntryReadingTest, TheUserDatabaseGivesEachAbsoluteHomeOnce) {
    EXPECT_EQ(CorvaneScanner::Detail::HomeFolders("root:x:0:0:root:/root:/bin/bash\n"
                                                  "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                                                  "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
                                                  "other:x:1001:1001::/usr/sbin:/bin/sh\n"
                                                  "broken line\nrelative:x:1:1::home:/bin/sh\nshort:x:1:1::/home/s\n"),
              (Words{"/root", "/usr/sbin", "/nonexistent", "/home/s"}));
}

TEST(StartupEntryReadingTest, ShellWordsStopAtWhatAShellWouldChange) {
    const struct {
        const char* command;
        Words words;
    } cases[] = {
        {"/bin/job a 'b c' \"d e\" f\\ g", {"/bin/job", "a", "b c", "d e", "f g"}},
        {"/bin/job arg > /dev/null", {"/bin/job", "arg"}},
        {"/bin/job; rm -rf /", {}},
        {"/bin/job $VAR", {"/bin/job"}},
        {"\"/bin/$x\"", {}},
        {"/bin/job # comment", {"/bin/job"}},
        {"'unterminated", {}},
    };
    for (const auto& sample : cases)
        EXPECT_EQ(CorvaneScanner::Detail::PlainShellWords(sample.command), sample.words) << sample.command;
}

TEST(StartupEntryReadingTest, AProgramIsFoundAsTheSystemWouldRunIt) {
    const std::string shell = CorvaneScanner::Detail::ResolveProgram("sh");
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(shell, fs::canonical("/bin/sh").string()) << "a bare name, its links resolved";
    EXPECT_EQ(CorvaneScanner::Detail::ResolveProgram("/bin/sh"), shell);
    for (const char* word : {"bin/sh", "./sh", "%h/bin/tool", "$HOME/tool", "/no/such/program", ""})
        EXPECT_EQ(CorvaneScanner::Detail::ResolveProgram(word), "") << word;
}

void Write(const fs::path& path, const std::string& text, unsigned mode = 0644) {
    fs::create_directories(path.parent_path());
    CorvaneTestSupport::WriteFile(path, text);
    ::chmod(path.c_str(), mode);
}

std::vector<std::string> Paths(const ListedFiles& files) {
    std::vector<std::string> paths;
    for (const ListedFile& file : files.Files()) paths.push_back(file.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A root holding an entry of every kind, machine-wide and in a user's home (the root's own user database names
// it): every entry file is listed with each program or sourced file it runs, each once whatever names it; a link
// in an entry's place is not followed, nor one a user put in a home's place of entries.
TEST(StartupFilesTest, EveryEntryBelowTheRootAndWhatItRunsIsListedOnce) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = fs::canonical(folder.Path()) / "root";
    const fs::path programs = fs::canonical(folder.Path()) / "programs";
    const fs::path hidden = fs::canonical(folder.Path()) / "elsewhere";
    const auto program = [&](const std::string& name) {
        Write(programs / name, "#!/bin/sh\n", 0755);
        return (programs / name).string();
    };
    const fs::path home = root / "home" / "someone";
    Write(root / "etc" / "passwd", "someone:x:1000:1000::/home/someone:/bin/sh\nroot:x:0:0::/nowhere:/bin/sh\n");
    Write(root / "etc" / "systemd" / "system" / "daemon.service",
          "[Service]\nExecStartPre=" + program("prepare") + "\nExecStart=" + program("daemon") + " -f\n");
    Write(root / "etc" / "systemd" / "system" / "daemon.service.d" / "override.conf",
          "[Service]\nExecStart=\nExecStart=" + program("override") + "\n");
    Write(root / "usr" / "lib" / "systemd" / "system" / "twice.service",
          "[Service]\nExecStart=" + program("daemon") + "\n");
    Write(root / "etc" / "xdg" / "autostart" / "applet.desktop",
          "[Desktop Entry]\nExec=" + program("applet") + " %U\n");
    Write(root / "etc" / "cron.d" / "job", "0 * * * * root " + program("job") + " > /dev/null\n");
    Write(root / "var" / "spool" / "cron" / "crontabs" / "someone", "@reboot " + program("user-job") + "\n");
    Write(root / "etc" / "cron.daily" / "rotate", "#!/bin/sh\n", 0755);
    Write(root / "etc" / "profile", ". " + (root / "etc" / "profile.local").string() + "\n");
    Write(root / "etc" / "profile.local", "export X=1\n");
    Write(home / ".bashrc", "[ -f ~/.aliases ] && . ~/.aliases\n");
    Write(home / ".aliases", "alias l=ls\n");
    Write(home / ".config" / "autostart" / "mine.desktop", "[Desktop Entry]\nExec=" + program("mine") + "\n");
    Write(home / ".config" / "systemd" / "user" / "mine.service", "[Service]\nExecStart=sleep 1\n");
    // Links: an entry linked to a file elsewhere, and a home's unit folder that is a link.
    Write(hidden / "linked.desktop", "[Desktop Entry]\nExec=" + program("linked") + "\n");
    Write(hidden / "units" / "linked.service", "[Service]\nExecStart=" + program("linked-unit") + "\n");
    fs::create_symlink(hidden / "linked.desktop", root / "etc" / "xdg" / "autostart" / "linked.desktop");
    fs::remove_all(home / ".config" / "systemd" / "user");
    fs::create_directory_symlink(hidden / "units", home / ".config" / "systemd" / "user");

    ListedFiles files;
    CorvaneScanner::Detail::AddStartupFiles(files, root.string(), CorvaneScanner::Detail::FuseMounts(),
                                            [] { return false; });

    const std::vector<std::string> listed = Paths(files);
    std::vector<std::string> expected = {
        (root / "etc" / "systemd" / "system" / "daemon.service").string(),
        (root / "etc" / "systemd" / "system" / "daemon.service.d" / "override.conf").string(),
        (root / "usr" / "lib" / "systemd" / "system" / "twice.service").string(),
        (root / "etc" / "xdg" / "autostart" / "applet.desktop").string(),
        (root / "etc" / "cron.d" / "job").string(),
        (root / "var" / "spool" / "cron" / "crontabs" / "someone").string(),
        (root / "etc" / "cron.daily" / "rotate").string(),
        (root / "etc" / "profile").string(),
        (root / "etc" / "profile.local").string(),
        (home / ".bashrc").string(),
        (home / ".aliases").string(),
        (home / ".config" / "autostart" / "mine.desktop").string(),
        programs.string() + "/prepare",
        programs.string() + "/daemon",
        programs.string() + "/override",
        programs.string() + "/applet",
        programs.string() + "/job",
        programs.string() + "/user-job",
        programs.string() + "/mine",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // Known by their paths; a home's entries and what they run are opened as the home's user, the machine's as the
    // service.
    for (const ListedFile& file : files.Files()) {
        EXPECT_FALSE(file.held) << file.path;
        const bool homes = file.path.rfind(home.string(), 0) == 0 || file.path == programs.string() + "/mine";
        EXPECT_EQ(file.user ? file.user->uid : 0u, homes ? 1000u : 0u) << file.path;
    }

    // Stopped: nothing more is read.
    ListedFiles none;
    CorvaneScanner::Detail::AddStartupFiles(none, root.string(), CorvaneScanner::Detail::FuseMounts(),
                                            [] { return true; });
    EXPECT_THAT(none.Files(), IsEmpty());
}

// A user's FUSE server answers every look at or below its mount, and could hold the scan there for ever: nothing of
// a place a FUSE mount covers is looked at, not a home's entries below one, not a program a link leads into one.
TEST(StartupFilesTest, NothingAtOrBelowAFuseMountIsLookedAt) {
    using CorvaneScanner::Detail::FuseMounts;
    using CorvaneScanner::Detail::ResolveAvoidingFuse;
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path base = fs::canonical(folder.Path());
    const fs::path root = base / "root";
    const fs::path mounted = base / "mounted";
    const fs::path home = root / "home" / "someone";
    Write(root / "etc" / "passwd", "someone:x:1000:1000::/home/someone:/bin/sh\n");
    Write(mounted / "tool", "#!/bin/sh\n", 0755);
    fs::create_directories(base / "links");
    fs::create_symlink(mounted / "tool", base / "links" / "tool");
    Write(root / "etc" / "xdg" / "autostart" / "linked.desktop",
          "[Desktop Entry]\nExec=" + (base / "links" / "tool").string() + "\n");
    Write(home / ".bashrc", ". " + (mounted / "profile").string() + "\n");
    Write(mounted / "profile", "export X=1\n");
    Write(home / ".config" / "autostart" / "mine.desktop", "[Desktop Entry]\nExec=/bin/sh\n");
    const FuseMounts fuse =
        FuseMounts::Parse("36 25 0:55 / " + mounted.string() + " rw,nosuid - fuse.sshfs host:/export rw\n" +
                          "37 25 0:56 / " + (home / ".config").string() + " rw - fuse portal rw\n" + "38 25 0:57 / " +
                          (base / "other").string() + " rw - fusectl fusectl rw\n");
    EXPECT_TRUE(fuse.Device(0, 55));
    EXPECT_FALSE(fuse.Device(0, 57)) << "the FUSE control file system is the kernel's";
    EXPECT_TRUE(fuse.Below(mounted.string()));
    EXPECT_TRUE(fuse.Below((mounted / "a" / "b").string()));
    EXPECT_FALSE(fuse.Below(mounted.string() + "-beside"));

    ListedFiles files;
    CorvaneScanner::Detail::AddStartupFiles(files, root.string(), fuse, [] { return false; });
    EXPECT_EQ(Paths(files), (std::vector<std::string>{(root / "etc" / "xdg" / "autostart" / "linked.desktop").string(),
                                                      (home / ".bashrc").string()}));

    EXPECT_EQ(ResolveAvoidingFuse((base / "links" / "tool").string(), fuse), "");
    EXPECT_EQ(ResolveAvoidingFuse((base / "links" / "tool").string(), FuseMounts()), (mounted / "tool").string());
    EXPECT_EQ(ResolveAvoidingFuse((base / "links" / ".." / "links" / "." / "tool").string(), FuseMounts()),
              (mounted / "tool").string());
    fs::create_symlink("loop", base / "links" / "loop");
    for (const std::string& path : {std::string("relative/path"), (base / "links" / "loop").string(),
                                    (base / "missing" / "x").string(), (mounted / "tool" / "x").string()})
        EXPECT_EQ(ResolveAvoidingFuse(path, FuseMounts()), "") << path;
}

// A writer blocked in its open of a FIFO, released only by a reader's open.
class BlockedWriter {
  public:
    explicit BlockedWriter(const fs::path& fifo)
        : thread_([this, fifo] {
              const int descriptor = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
              released_ = true;
              if (descriptor >= 0) ::close(descriptor);
          }) {}
    ~BlockedWriter() { thread_.join(); }
    bool Released() const { return released_; }

  private:
    std::atomic<bool> released_{false};
    std::thread thread_;
};

std::vector<std::pair<std::wstring, NotScannedReason::Enum>> Lines(const ListedFiles& files) {
    std::vector<std::pair<std::wstring, NotScannedReason::Enum>> lines;
    for (const auto& line : files.NotScanned()) lines.emplace_back(line.path, line.reason);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What a user's profile sources, an autostart entry and a user unit run, and a cron line runs, when it is a FIFO or
// a device, and a FIFO standing among the machine's entries: each is looked at, never opened (every writer blocked
// in its open of a FIFO stays blocked), and listed as not scanned; the entries naming them are listed. The control:
// the test's own opens release the writers.
TEST(StartupFilesTest, WhatIsNoFileIsListedAsNotScannedAndNeverOpened) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path base = fs::canonical(folder.Path());
    const fs::path root = base / "root";
    const fs::path pipes = base / "pipes";
    const fs::path home = root / "home" / "someone";
    fs::create_directories(pipes);
    for (const char* name : {"sourced", "autostart", "unit", "cron"})
        ASSERT_EQ(::mkfifo((pipes / name).c_str(), 0666), 0) << name;
    Write(root / "etc" / "passwd", "someone:x:0:0::/home/someone:/bin/sh\n");
    Write(home / ".profile", ". " + (pipes / "sourced").string() + "\n");
    Write(home / ".config" / "autostart" / "pipe.desktop",
          "[Desktop Entry]\nExec=" + (pipes / "autostart").string() + "\n");
    Write(home / ".config" / "systemd" / "user" / "zero.service",
          "[Service]\nExecStartPre=" + (pipes / "unit").string() + "\nExecStart=/dev/zero\n");
    Write(root / "var" / "spool" / "cron" / "crontabs" / "someone", "* * * * * " + (pipes / "cron").string() + "\n");
    fs::create_directories(root / "etc" / "xdg" / "autostart");
    const fs::path entryFifo = root / "etc" / "xdg" / "autostart" / "fifo.desktop";
    ASSERT_EQ(::mkfifo(entryFifo.c_str(), 0666), 0);
    std::vector<std::unique_ptr<BlockedWriter>> writers;
    for (const fs::path& fifo : {pipes / "sourced", pipes / "autostart", pipes / "unit", pipes / "cron", entryFifo})
        writers.push_back(std::make_unique<BlockedWriter>(fifo));

    ListedFiles files;
    CorvaneScanner::Detail::AddStartupFiles(files, root.string(), CorvaneScanner::Detail::FuseMounts(),
                                            [] { return false; });

    // A FIFO opened releases its writer at once; that it stays blocked can only be seen after a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const auto& writer : writers) EXPECT_FALSE(writer->Released()) << "a FIFO was opened";
    std::vector<std::pair<std::wstring, NotScannedReason::Enum>> expected = {
        {(pipes / "sourced").wstring(), NotScannedReason::NotAFile},
        {(pipes / "autostart").wstring(), NotScannedReason::NotAFile},
        {(pipes / "unit").wstring(), NotScannedReason::NotAFile},
        {(pipes / "cron").wstring(), NotScannedReason::NotAFile},
        {L"/dev/zero", NotScannedReason::NotAFile},
        {entryFifo.wstring(), NotScannedReason::NotAFile}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Lines(files), expected);
    EXPECT_EQ(Paths(files),
              (std::vector<std::string>{(home / ".config" / "autostart" / "pipe.desktop").string(),
                                        (home / ".config" / "systemd" / "user" / "zero.service").string(),
                                        (home / ".profile").string(),
                                        (root / "var" / "spool" / "cron" / "crontabs" / "someone").string()}));

    for (const fs::path& fifo : {pipes / "sourced", pipes / "autostart", pipes / "unit", pipes / "cron", entryFifo})
        ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    writers.clear();
}

// nobody's autostart entry names a file in root's private folder: an infected one, a clean one, a name that is not
// there. What nobody could not read is not listed on that entry's behalf, and the three leave the same list: the
// entry alone, nothing counted, nothing told. Nor does nobody's crontab, which lies in the machine's place but is
// nobody's own file. A program nobody may read is listed to be opened as nobody. The control: the machine's own entry
// naming the same file lists it.
TEST(StartupFilesTest, WhatAUsersOwnEntryNamesIsReadWithThatUsersAccess) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and a user nobody";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path base = fs::canonical(folder.Path());
    const fs::path root = base / "root";
    const fs::path home = root / "home" / "nb";
    const fs::path closed = base / "roots";
    Write(closed / "threat", "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR");
    Write(closed / "clean", "#!/bin/sh\n", 0755);
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    Write(base / "public" / "tool", "#!/bin/sh\n", 0755);
    Write(root / "etc" / "passwd",
          "nb:x:" + std::to_string(nobody->pw_uid) + ":" + std::to_string(nobody->pw_gid) + "::/home/nb:/bin/sh\n");
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path entry = home / ".config" / "autostart" / "mine.desktop";
    const fs::path crontab = root / "var" / "spool" / "cron" / "crontabs" / "nb";
    const auto list = [&](const std::string& name) {
        Write(entry, "[Desktop Entry]\nExec=" + (closed / name).string() +
                         "\nTryExec=" + (base / "public" / "tool").string() + "\n");
        Write(crontab, "* * * * * " + (closed / name).string() + "\n", 0600);
        EXPECT_EQ(::chown(crontab.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ListedFiles files;
        CorvaneScanner::Detail::AddStartupFiles(files, root.string(), CorvaneScanner::Detail::FuseMounts(),
                                                [] { return false; });
        for (const ListedFile& file : files.Files()) {
            EXPECT_EQ(file.user ? file.user->uid : 0u, nobody->pw_uid) << file.path;
        }
        EXPECT_TRUE(files.NotScanned().empty()) << name;
        return Paths(files);
    };
    std::vector<std::string> expected = {entry.string(), crontab.string(), (base / "public" / "tool").string()};
    std::sort(expected.begin(), expected.end());
    for (const char* name : {"threat", "clean", "missing"}) EXPECT_EQ(list(name), expected) << name;

    // The control: the machine's entry, root's, is read as the service.
    fs::remove(crontab);
    Write(root / "etc" / "xdg" / "autostart" / "machine.desktop",
          "[Desktop Entry]\nExec=" + (closed / "threat").string() + "\n");
    ListedFiles files;
    CorvaneScanner::Detail::AddStartupFiles(files, root.string(), CorvaneScanner::Detail::FuseMounts(),
                                            [] { return false; });
    const std::vector<std::string> listed = Paths(files);
    EXPECT_NE(std::find(listed.begin(), listed.end(), (closed / "threat").string()), listed.end());
}

// One user's entries take at most that user's share of the scan: past FilesPerUser files, or BytesPerUser bytes
// (a sparse profile larger than that), the rest are counted in one line per user, and another user's share is
// untouched.
TEST(StartupFilesTest, EachUsersEntriesTakeAtMostThatUsersShare) {
    if (::geteuid() != 0) GTEST_SKIP() << "reading a home as its user needs root";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = fs::canonical(folder.Path()) / "root";
    Write(root / "etc" / "passwd", "many:x:1000:1000::/home/many:/bin/sh\nother:x:1001:1001::/home/other:/bin/sh\n");
    const std::size_t extra = 100;
    for (std::size_t i = 0; i < ListedFiles::FilesPerUser + extra; ++i)
        Write(root / "home" / "many" / ".config" / "autostart" / ("entry-" + std::to_string(i) + ".desktop"),
              "[Desktop Entry]\nName=" + std::to_string(i) + "\n");
    for (const char* name : {"a", "b", "c"})
        Write(root / "home" / "other" / ".config" / "autostart" / (std::string(name) + ".desktop"),
              "[Desktop Entry]\n");
    Write(root / "home" / "other" / ".profile", "export X=1\n");
    fs::resize_file(root / "home" / "other" / ".profile", ListedFiles::BytesPerUser + 1);

    ListedFiles files;
    CorvaneScanner::Detail::AddStartupFiles(files, root.string(), CorvaneScanner::Detail::FuseMounts(),
                                            [] { return false; });
    std::size_t many = 0;
    std::size_t other = 0;
    for (const ListedFile& file : files.Files()) {
        ASSERT_TRUE(file.user) << file.path;
        (file.user->uid == 1000 ? many : other) += 1;
    }
    EXPECT_EQ(many, ListedFiles::FilesPerUser);
    EXPECT_EQ(other, 3u);
    const auto lines = files.NotScanned();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (CorvaneScannerHistory::PathNotScanned{L"1000", NotScannedReason::PastTheBound, extra}));
    EXPECT_EQ(lines[1], (CorvaneScannerHistory::PathNotScanned{L"1001", NotScannedReason::PastTheBound, 1}));
}

TEST(RunningProgramsTest, MapsLinesAreReadAsTheKernelWritesThem) {
    using CorvaneScanner::Detail::ParseMapsLine;
    const auto mapping = ParseMapsLine(
        "7f2a1c000000-7f2a1c022000 r-xp 00002000 fd:01 1835049                    /usr/lib/x86_64-linux-gnu/libz.so.1");
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->range, "7f2a1c000000-7f2a1c022000");
    EXPECT_TRUE(mapping->executable);
    EXPECT_EQ(mapping->major, 0xfdu);
    EXPECT_EQ(mapping->minor, 1u);
    EXPECT_EQ(mapping->inode, 1835049u);
    EXPECT_EQ(mapping->path, "/usr/lib/x86_64-linux-gnu/libz.so.1");
    EXPECT_FALSE(mapping->deleted);

    const auto deleted = ParseMapsLine("55d0-55e0 rw-s 00000000 00:01 2049 /memfd:a name with spaces (deleted)");
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(deleted->executable);
    EXPECT_EQ(deleted->path, "/memfd:a name with spaces (deleted)");
    EXPECT_TRUE(deleted->deleted);

    const auto anonymous = ParseMapsLine("7ffd1000-7ffd2000 rw-p 00000000 00:00 0 ");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->path, "");
    EXPECT_EQ(ParseMapsLine("7ffd1000-7ffd2000 r--p 00000000 00:00 0                          [vvar]")->path, "[vvar]");
    for (const char* broken :
         {"", "garbage", "1-2 rwxp 0 00:00", "1-2 rw 0 00:00 0", "1-z r-xp 0 00:00 0 /a", "1-2 r-xp 0 0000 0 /a",
          "1-2 r-xp 0 00:00 x /a", "1-2 r-xp 0 00:00 99999999999999999999 /a"})
        EXPECT_FALSE(ParseMapsLine(broken)) << broken;
}

// A running program whose file was removed (it lives on only in memory): listed by the name the kernel gives, with
// the process's own link, which still opens that very file; the test's own program and the libraries it maps are
// listed too, each once.
TEST(RunningProgramsTest, EveryProgramAndMappedFileIsListedOnceAndARemovedOneThroughItsProcess) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path copy = fs::canonical(folder.Path()) / "sleeper";
    fs::copy_file(fs::canonical("/bin/sleep"), copy);
    ::chmod(copy.c_str(), 0755);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(copy.c_str(), "sleeper", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Removed once it runs from it.
    CorvaneTestSupport::PollUntil([&] {
        boost::system::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error).string() == copy.string();
    });
    struct stat running {};
    ASSERT_EQ(::stat(copy.c_str(), &running), 0);
    fs::remove(copy);

    const CorvaneTestSupport::ProcessTable table(folder.Path() / "processes");
    table.Add(::getpid());
    table.Add(child);
    ListedFiles files;
    CorvaneScanner::Detail::AddRunningProgramFiles(
        files, CorvaneScanner::Detail::FuseMounts::Read(), [] { return false; }, table.Folder().string());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    bool removedFound = false;
    bool selfFound = false;
    std::vector<std::pair<dev_t, ino_t>> identities;
    for (const ListedFile& file : files.Files()) {
        identities.emplace_back(file.identity.device, file.identity.inode);
        if (file.identity.inode == running.st_ino && file.identity.device == running.st_dev) {
            removedFound = true;
            EXPECT_EQ(file.path, copy.string() + " (deleted)");
            // Held through the process's own link, which led to that very file.
            struct stat held {};
            ASSERT_TRUE(file.held);
            ASSERT_EQ(::fstat(file.held->Get(), &held), 0);
            EXPECT_EQ(held.st_ino, running.st_ino);
        }
        if (file.path == self) selfFound = true;
        EXPECT_NE(file.path.rfind("/proc/", 0), 0u) << file.path;
    }
    EXPECT_TRUE(removedFound) << "the removed program is not listed";
    EXPECT_TRUE(selfFound) << "the test's own program is not listed";
    std::sort(identities.begin(), identities.end());
    EXPECT_EQ(std::adjacent_find(identities.begin(), identities.end()), identities.end()) << "a file listed twice";
}

// A child of the test that maps files, each with its protection (its first page), says so, and waits to be ended.
class MappingChild {
  public:
    explicit MappingChild(const std::vector<std::pair<fs::path, int>>& files) {
        std::vector<std::pair<std::string, int>> plan;
        for (const auto& [path, protection] : files) plan.emplace_back(path.string(), protection);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const auto& [path, protection] : plan) {
                const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (descriptor < 0 || ::mmap(nullptr, 4096, protection, MAP_PRIVATE, descriptor, 0) == MAP_FAILED)
                    ::_exit(1);
                ::close(descriptor);
            }
            const char done = 'r';
            static_cast<void>(::write(ready[1], &done, 1));
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char done = 0;
        if (pid_ > 0 && ::read(ready[0], &done, 1) != 1) done = 0;
        ::close(ready[0]);
        ready_ = done == 'r';
    }
    ~MappingChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }
    bool Ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Lists the running programs of a process table holding these processes alone.
void ListProcesses(ListedFiles& files, const fs::path& folder, const std::vector<pid_t>& processes,
                   std::chrono::milliseconds bound = std::chrono::milliseconds(2000)) {
    const CorvaneTestSupport::ProcessTable table(folder);
    for (const pid_t process : processes) table.Add(process);
    CorvaneScanner::Detail::AddRunningProgramFiles(
        files, CorvaneScanner::Detail::FuseMounts::Read(), [] { return false; }, table.Folder().string(), bound);
}

fs::path SmallFile(const fs::path& path) {
    Write(path, std::string(4096, 'x'), 0755);
    return path;
}

// The program and the libraries a process runs are listed; a file it only maps as data is not.
TEST(RunningProgramsTest, WhatAProcessRunsIsListedAndWhatItMapsAsDataIsNot) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path base = fs::canonical(folder.Path());
    const fs::path code = SmallFile(base / "code.so");
    const fs::path data = SmallFile(base / "data.bin");
    const MappingChild child({{code, PROT_READ | PROT_EXEC}, {data, PROT_READ}});
    ASSERT_TRUE(child.Ready());
    ListedFiles files;
    ListProcesses(files, base / "processes", {child.Pid()});
    const std::vector<std::string> listed = Paths(files);
    EXPECT_NE(std::find(listed.begin(), listed.end(), code.string()), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), fs::read_symlink("/proc/self/exe").string()), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), data.string()), listed.end());
    EXPECT_TRUE(files.NotScanned().empty());
}

// A process whose maps do not answer (its memory lock held, as a fault on a FUSE or userfaultfd mapping holds it)
// holds the pass for the bound alone: its reader is ended, the process counted as not answered, and the next
// process's files are listed. No reader is left behind.
TEST(RunningProgramsTest, AProcessWhoseMapsDoNotAnswerHoldsThePassOnlyForTheBound) {
    using CorvaneScanner::Detail::ProcessReader;
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path base = fs::canonical(folder.Path());
    const fs::path held = SmallFile(base / "held.so");
    const fs::path answered = SmallFile(base / "answered.so");
    const MappingChild first({{held, PROT_READ | PROT_EXEC}});
    const MappingChild second({{answered, PROT_READ | PROT_EXEC}});
    ASSERT_TRUE(first.Ready() && second.Ready());
    ProcessReader::StallForTesting((base / "processes" / std::to_string(first.Pid()) / "maps").string());
    ListedFiles files;
    const auto start = std::chrono::steady_clock::now();
    ListProcesses(files, base / "processes", {first.Pid(), second.Pid()}, std::chrono::milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - start;
    ProcessReader::StallForTesting(std::string());
    EXPECT_LT(took, std::chrono::seconds(10));
    const std::vector<std::string> listed = Paths(files);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), held.string()), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), answered.string()), listed.end());
    EXPECT_EQ(files.NotScanned(),
              (std::vector<CorvaneScannerHistory::PathNotScanned>{{std::wstring(), NotScannedReason::NotAnswered, 1}}));
    EXPECT_EQ(ProcessReader::UnreapedForTesting(), 0u);

    // The same for the links through which removed libraries are reached: the first that does not answer leaves the
    // rest of that process, which would hold the pass as long each.
    std::vector<std::pair<fs::path, int>> removed;
    for (int i = 0; i < 3; ++i)
        removed.emplace_back(SmallFile(base / ("removed-" + std::to_string(i))), PROT_READ | PROT_EXEC);
    const MappingChild third(removed);
    ASSERT_TRUE(third.Ready());
    for (const auto& [path, protection] : removed) fs::remove(path);
    ProcessReader::StallForTesting((base / "more" / std::to_string(third.Pid()) / "map_files").string() + "/");
    ListedFiles more;
    ListProcesses(more, base / "more", {third.Pid(), second.Pid()}, std::chrono::milliseconds(300));
    ProcessReader::StallForTesting(std::string());
    const std::vector<std::string> found = Paths(more);
    EXPECT_NE(std::find(found.begin(), found.end(), answered.string()), found.end());
    EXPECT_EQ(more.NotScanned(),
              (std::vector<CorvaneScannerHistory::PathNotScanned>{{std::wstring(), NotScannedReason::NotAnswered, 1}}));
    EXPECT_EQ(ProcessReader::UnreapedForTesting(), 0u);
}

// The distinct files a process maps executable, as its maps name them.
std::size_t ExecutableFiles(pid_t process) {
    std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
    std::set<std::tuple<std::string, std::string>> files;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (permissions.size() == 4 && permissions[2] == 'x' && inode != "0" && path.rfind('/', 0) == 0)
            files.emplace(device, inode);
    }
    return files.size();
}

// One user's processes take at most that user's share of the scan: past FilesPerUser files the rest are counted
// in one line for that user, not listed.
TEST(RunningProgramsTest, OneUsersProcessesTakeAtMostThatUsersShare) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path base = fs::canonical(folder.Path());
    std::vector<std::pair<fs::path, int>> mapped;
    for (std::size_t i = 0; i < ListedFiles::FilesPerUser + 100; ++i)
        mapped.emplace_back(SmallFile(base / "code" / (std::to_string(i) + ".so")), PROT_READ | PROT_EXEC);
    const MappingChild child(mapped);
    ASSERT_TRUE(child.Ready());
    ListedFiles files;
    ListProcesses(files, base / "processes", {child.Pid()});
    EXPECT_EQ(files.Files().size(), ListedFiles::FilesPerUser);
    const std::wstring owner = std::to_wstring(::geteuid());
    EXPECT_EQ(files.NotScanned(),
              (std::vector<CorvaneScannerHistory::PathNotScanned>{
                  {owner, NotScannedReason::PastTheBound, ExecutableFiles(child.Pid()) - ListedFiles::FilesPerUser}}));
}

}  // namespace
}  // namespace ScannerTests
