// The start-up clean-up of the service's old logs and crash dumps (FileSystemHelper::RemoveEntriesOlderThan: every
// entry is reached through a descriptor of the folder that holds it, never through a link).

#include "DataFolders.h"
#include "FileSystemHelper/FolderEntries.h"
#include "KernelLog.h"
#include "RpcManager.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/thread.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace CorvaneServiceKernel {

namespace {

const boost::posix_time::time_duration MaximumAge = boost::posix_time::hours(72);

}  // namespace

void RpcManager::ClearLogs() {
    CORVANE_KERNEL_LOG("ClearLogs", Logger::LevelInfo, L"clear logs");
    boost::this_thread::interruption_point();
    ClearTempFiles(*clock_, CorvaneCommon::LogsFolder(), MaximumAge);
}

void RpcManager::ClearCrashDumps() {
    CORVANE_KERNEL_LOG("ClearCrashDumps", Logger::LevelInfo, L"Clear crash dumps");
    boost::this_thread::interruption_point();
    ClearTempFiles(*clock_, CorvaneCommon::CrashDumpsFolder(), MaximumAge);
}

void RpcManager::ClearTempFiles(const TimeHelper::Clock& clock, const boost::filesystem::path& folder,
                                const boost::posix_time::time_duration& maxAge) {
    CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelDebug,
                       L"Clear temp files in " << StringHelper::ToWide(folder.string()) << L". time = "
                                               << boost::posix_time::to_simple_wstring(maxAge));
    try {
        FileSystemHelper::OldEntries tell;
        tell.stop = [] { return boost::this_thread::interruption_requested(); };
        tell.removing = [](const boost::filesystem::path& entry) {
            CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelDebug,
                               L"Removing " << StringHelper::ToWide(entry.string()));
        };
        tell.failed = [](const boost::filesystem::path& entry, const boost::posix_time::ptime& created, int error) {
            CORVANE_KERNEL_LOG(
                "ClearTempFiles", Logger::LevelError,
                L"Couldn't remove file - "
                    << StringHelper::ToWide(entry.string()) << L" Creation time = "
                    << boost::posix_time::to_simple_wstring(created) << L" Error = "
                    << StringHelper::ToWide(
                           boost::system::error_code(error, boost::system::system_category()).to_string()));
        };
        tell.incomplete = [](int error) {
            CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelDebug,
                               L"couldn't access path. error=" << StringHelper::ToWide(
                                   boost::system::error_code(error, boost::system::system_category()).message()));
        };
        FileSystemHelper::RemoveEntriesOlderThan(clock, folder, maxAge, tell);
    } catch (const std::exception& failure) {
        CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelError, StringHelper::ToWide(failure.what()));
    }
}

boost::posix_time::ptime RpcManager::CreationTime(const boost::filesystem::path& path) {
    struct statx status {};
    return FileSystemHelper::EntryCreationTime(AT_FDCWD, path.c_str(), status);
}

}  // namespace CorvaneServiceKernel
