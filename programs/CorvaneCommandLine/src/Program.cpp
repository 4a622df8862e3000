// The command-line scanner: runs one command per start (a scan, a definitions update, definitions, real-time
// protection and last-scan information), writes its result on standard output and ends. The commands that need
// the service reach it over its remote-call interfaces; a scan is only started, and runs on in the service.

#include "Main.h"

#include <string>
#include <vector>

int main(int argc, char** argv) { return CorvaneCommandLine::Main::Run(std::vector<std::string>(argv, argv + argc)); }
