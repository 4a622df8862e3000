// Stands in for the web installer: it only leaves a mark that it ran, in the file
// $CORVANE_FAKE_WEB_INSTALLER_MARK, with the number of arguments it was given.
#include <cstdlib>
#include <fstream>

int main(int argc, char**) {
    const char* mark = std::getenv("CORVANE_FAKE_WEB_INSTALLER_MARK");
    if (mark && *mark) std::ofstream(mark, std::ios::app) << "ran with " << argc - 1 << " arguments\n";
    return 0;
}
