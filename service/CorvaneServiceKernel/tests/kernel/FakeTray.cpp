// Stands in for the tray program in the tests of the tray start: it appends who it runs as and the name it was
// started by to the file that $CORVANE_FAKE_TRAY_JOURNAL names, then ends.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* journal = std::getenv("CORVANE_FAKE_TRAY_JOURNAL");
    if (!journal || !*journal) return 1;
    std::string line =
        std::to_string(::getuid()) + " " + (argc > 0 ? argv[0] : "") + " " + std::to_string(argc - 1) + "\n";
    const int file = ::open(journal, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return 2;
    const bool written = ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(file);
    return written ? 0 : 3;
}
