// The file managers' scan action: asks the service for a context-menu scan of the selection and opens the desktop
// on its scan page; also writes and removes the file managers' entries that run it.

#include "CorvaneShellExtension/Main.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    return CorvaneShellExtension::Run(std::vector<std::string>(argv, argv + argc), std::cerr);
}
