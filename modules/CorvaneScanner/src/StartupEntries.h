#pragma once

#include "ListedFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// The start-up entries of the machine and of its users, and what they run: the Linux counterpart of the start-up
// keys the registry option reads. The scanner's README lists where they are read. Nothing an
// entry names is ever run or handed to a shell: commands are split as the program that reads the entry splits them,
// and only the program word is looked at.

// The root the start-up locations lie below: $CORVANE_STARTUP_ROOT, else "/". What an entry runs is looked for on
// the machine itself, as the system would run it.
std::string StartupRoot();

// The command words of a unit's Exec line as the service manager splits them (blanks between words, single and
// double quotes, C escapes); empty for a line that does not split.
std::vector<std::string> SplitUnitCommand(std::string_view command);
// The arguments of a desktop entry's Exec value as the desktop entry rules split them (the value's escapes, then
// double quotes with their four escapes); empty for a value that does not split.
std::vector<std::string> SplitDesktopCommand(std::string_view value);
// The plain words at the start of a shell command (blanks between words, quotes and backslashes taken off), up to
// the first thing a shell would expand or act on ($, `, globs, redirections, ;, |, &, parentheses): no word that
// the shell would change is given.
std::vector<std::string> PlainShellWords(std::string_view command);

// The program word of each command an entry holds, as it stands in the entry.
// A unit file: the first word of each ExecStart=, ExecStartPre= ... line (continued lines joined, the service
// manager's prefixes "-@:+!" taken off).
std::vector<std::string> UnitPrograms(std::string_view text);
// A desktop entry: its Exec= and TryExec= programs, of the "[Desktop Entry]" group.
std::vector<std::string> DesktopEntryPrograms(std::string_view text);
// A crontab: the program of each job line (five time fields or an "@" nickname, then the user in the system's
// tables, then the command, up to its first unescaped %); variable lines and comments have none.
std::vector<std::string> CrontabPrograms(std::string_view text, bool withUser);
// A login shell's profile: the files it reads with "." or "source", as written (quotes taken off).
std::vector<std::string> ProfileSourcedFiles(std::string_view text);
// A user the user database names (name:password:uid:gid:gecos:home:shell) with its home.
struct HomeAccount {
    std::string name;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::string home;
};
// The accounts of the user database's lines, each home once (its first line's), absolute ones only, with ids that
// read.
std::vector<HomeAccount> HomeAccounts(std::string_view passwd);
// Their homes.
std::vector<std::string> HomeFolders(std::string_view passwd);

// The program a command word names, as the system would run it: an absolute path, or a bare name looked for in the
// service manager's fixed search folders; its links resolved (none into a FUSE mount), with the thread's caller's
// access. Empty for a word naming none (a relative path, a specifier or variable left to the one that runs it); when
// it names something that is no file (a FIFO, a device), empty, with that path in `notAFile`. Nothing is opened.
std::string ResolveProgram(const std::string& word, const FuseMounts& fuse = FuseMounts(),
                           std::string* notAFile = nullptr);

// Adds every start-up entry file below the root, and every program or file those entries run, each opened as the
// scan opens files (a regular file, no link followed in the entry's place); nothing at or below a FUSE mount is
// looked at. What a user's own entry names (one in the user's home, or a file of the user's) is resolved and looked
// at with that user's access, and listed to be opened so: what that user could not read is not listed, nor counted.
// What an entry names that is no file (a FIFO, socket or device) is never opened, and is listed as not scanned.
// Each user's entries take that user's share (ListedFiles). Stops once `stopped` says so.
void AddStartupFiles(ListedFiles& files, const std::string& root, const FuseMounts& fuse,
                     const std::function<bool()>& stopped);

}  // namespace Detail
}  // namespace CorvaneScanner
