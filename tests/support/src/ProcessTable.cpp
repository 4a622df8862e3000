/*
 * Builds a folder of symbolic links named by process number, each leading to that process's
 * directory in /proc, so it shows only the processes added.
 */
#include "CorvaneTestSupport/ProcessTable.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace CorvaneTestSupport {

ProcessTable::ProcessTable(boost::filesystem::path folder) : folder_(std::move(folder)) {
    boost::filesystem::create_directories(folder_);
}

void ProcessTable::Add(pid_t process) const {
    const std::string name = std::to_string(process);
    boost::filesystem::create_directory_symlink("/proc/" + name, folder_ / name);
}

}  // namespace CorvaneTestSupport
