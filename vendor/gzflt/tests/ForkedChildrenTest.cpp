// The children the service forks without exec to act as a caller (the kernel's file copy for a program, the
// quarantine store's restore) must not hold the library's fanotify group: a child that outlives the service would
// keep the group alive, and its own opens of watched files would then wait forever. Each child is looked at while
// its open of a watched file waits for the library's verdict. Root only (OnAccessSupport.h).

#include "OnAccessSupport.h"

#include "Rpc/CallerFileCopy.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/Quarantine.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace GzfltTests {
namespace {

std::atomic<int> childrenSeen{0};
std::atomic<int> childrenHoldingAGroup{0};

bool ChildOfThisProcess(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return false;
    char state = 0;
    long parent = 0;
    return std::sscanf(text.c_str() + end + 1, " %c %ld", &state, &parent) == 2 && parent == ::getpid();
}

bool HoldsAFanotifyGroup(const std::string& pid) {
    const std::string folder = "/proc/" + pid + "/fd";
    DIR* descriptors = ::opendir(folder.c_str());
    if (!descriptors) return false;
    bool holds = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[64] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof(target) - 1) > 0 && std::string(target) == "anon_inode:[fanotify]")
            holds = true;
    }
    ::closedir(descriptors);
    return holds;
}

// While a child's open waits for this verdict, the child's descriptors cannot change under the look.
std::int32_t LookAtTheChildren(const GzScanRequest* request, std::uint32_t, std::int32_t, void*) {
    if (request->ScanReason != GZFLT_REASON_OPEN) return GZFLT_VERDICT_ALLOW;
    DIR* processes = ::opendir("/proc");
    if (!processes) return GZFLT_VERDICT_ALLOW;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos || !ChildOfThisProcess(pid)) continue;
        ++childrenSeen;
        if (HoldsAFanotifyGroup(pid)) ++childrenHoldingAGroup;
    }
    ::closedir(processes);
    return GZFLT_VERDICT_ALLOW;
}

std::u16string Text(const std::string& path) { return StringHelper::ToUtf16(StringHelper::ToWide(path)); }

int KernelCopyForCaller(const std::string& folder) {
    Write(folder + "/report", "a report");
    const int source = ::open((folder + "/report").c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return 10;
    Watching watching(&LookAtTheChildren);
    if (!watching.Started()) return 11;
    CorvaneServiceKernel::Detail::CallerIdentity caller;
    caller.pid = ::getpid();
    try {
        CorvaneServiceKernel::Detail::CopyFileAsCaller(caller, source, folder + "/copied");
    } catch (const std::exception&) {
        return 12;
    }
    ::close(source);
    if (childrenSeen == 0) return 20;  // the child's open was not looked at: the check proved nothing
    return childrenHoldingAGroup == 0 ? 0 : 21;
}

TEST(ForkedChildrenTest, TheKernelsCopyForACallerHoldsNoFanotifyGroup) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&KernelCopyForCaller));
}

int QuarantineRestoreForCaller(const std::string& folder) {
    void* library = ::dlopen(QUARANTINE_STORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return 10;
    auto create = reinterpret_cast<QuarCreate_t>(::dlsym(library, "QuarCreate"));
    auto remove = reinterpret_cast<QuarDelete_t>(::dlsym(library, "QuarDelete"));
    auto option = reinterpret_cast<QuarSetStringOption_t>(::dlsym(library, "QuarSetStringOption"));
    auto add = reinterpret_cast<QuarAddFile_t>(::dlsym(library, "QuarAddFile"));
    auto release = reinterpret_cast<QuarReleaseData_t>(::dlsym(library, "QuarReleaseData"));
    auto restore = reinterpret_cast<QuarRestoreFile_t>(::dlsym(library, "QuarRestoreFile"));
    if (!create || !remove || !option || !add || !release || !restore) return 11;
    void* store = nullptr;
    if (create(&store) != QUAR_ERROR_NONE) return 12;
    int result = 0;
    QuarData* data = nullptr;
    Write(folder + "/detected", "detected content");
    if (option(store, QUAR_OPTION_FOLDER, Text(folder + "/Quarantine").c_str()) != QUAR_ERROR_NONE ||
        add(store, Text(folder + "/detected").c_str(), u"Test.Threat", 3, 0, nullptr, &data) != QUAR_ERROR_NONE) {
        result = 13;
    } else {
        const std::u16string id = data->id;
        release(store, data);
        Watching watching(&LookAtTheChildren);
        QuarCaller caller{sizeof(QuarCaller), 0, 0, 0, nullptr};
        if (!watching.Started())
            result = 14;
        else if (restore(store, id.c_str(), Text(folder + "/restored/detected").c_str(), QUAR_RESTORE_TO_PATH,
                         &caller) != QUAR_ERROR_NONE)
            result = 15;
        else if (childrenSeen == 0)
            result = 20;
        else if (childrenHoldingAGroup != 0)
            result = 21;
    }
    remove(store);
    ::dlclose(library);
    return result;
}

TEST(ForkedChildrenTest, TheQuarantineStoresRestoreForACallerHoldsNoFanotifyGroup) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&QuarantineRestoreForCaller));
}

}  // namespace
}  // namespace GzfltTests
