// Stands in for the tray program in the tests of the tray start: it appends who it runs as, the name it was
// started by, its argument count, its PATH, the names of its environment (sorted) and where it would find the
// service (its socket and data folders, "-" when unset) to the file "journal" in $XDG_RUNTIME_DIR (one of the few
// variables the tray receives from the session), then ends.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder) return 1;
    const std::string journal = std::string(folder) + "/journal";
    const char* path = std::getenv("PATH");
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) names.emplace_back(*entry, std::strcspn(*entry, "="));
    std::sort(names.begin(), names.end());
    std::string line = std::to_string(::getuid()) + " " + (argc > 0 ? argv[0] : "") + " " + std::to_string(argc - 1) +
                       " " + (path ? path : "-") + " ";
    for (std::size_t i = 0; i < names.size(); ++i) line += (i > 0 ? "," : "") + names[i];
    for (const char* name : {"CORVANE_RPC_DIR", "CORVANE_COMMON_APPDATA"}) {
        const char* value = std::getenv(name);
        line += std::string(" ") + (value ? value : "-");
    }
    line += "\n";
    const int file = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return 2;
    const bool written = ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(file);
    return written ? 0 : 3;
}
