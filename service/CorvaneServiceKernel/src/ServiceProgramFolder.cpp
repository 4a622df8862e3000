#include "ServiceProgramFolder.h"

#include "PlatformHelpers/ProcessHelper/Process.h"

namespace CorvaneServiceKernel {

namespace {

boost::filesystem::path& FolderForTesting() {
    static boost::filesystem::path folder;
    return folder;
}

}  // namespace

boost::filesystem::path ServiceProgramFolder() {
    if (!FolderForTesting().empty()) return FolderForTesting();
    return ProcessHelper::Process::ExecutablePath().parent_path();
}

void SetServiceProgramFolderForTesting(const boost::filesystem::path& folder) { FolderForTesting() = folder; }

}  // namespace CorvaneServiceKernel
