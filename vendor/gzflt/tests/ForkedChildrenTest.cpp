// The children the service forks without exec to act as a caller (the kernel's file copy for a program, the
// quarantine store's restore) must not hold a fanotify group of the service: a child that outlives the service
// would keep the group alive, and its own opens of watched files would then wait forever. Each child is looked at
// while its open of a watched file waits for the answer of a group the test process holds, as the library's
// would be. Root only, in a namespace and on a tmpfs of its own (OnAccessSupport.h).

#include "OnAccessSupport.h"

#include "Rpc/CallerFileCopy.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/Quarantine.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace GzfltTests {
namespace {

bool HoldsAFanotifyGroup(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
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

// A permission group on the folder's file system, held by this process like the service holds the library's:
// every open there by another process waits until the group's reader has looked at that process's descriptors.
class WatchingGroup {
  public:
    explicit WatchingGroup(const std::string& folder) {
        group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (group_ < 0 ||
            ::fanotify_mark(group_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_OPEN_PERM, AT_FDCWD, folder.c_str()) != 0)
            return;
        reader_ = std::thread([this] { Read(); });
    }
    ~WatchingGroup() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (group_ >= 0) ::close(group_);
    }
    bool Watching() const { return reader_.joinable(); }
    int ChildrenSeen() const { return childrenSeen_; }
    int ChildrenHoldingAGroup() const { return childrenHoldingAGroup_; }

  private:
    void Read() {
        while (!stop_) {
            pollfd poll{group_, POLLIN, 0};
            if (::poll(&poll, 1, 50) <= 0) continue;
            fanotify_event_metadata event{};
            if (::read(group_, &event, sizeof(event)) != sizeof(event) || event.fd < 0) continue;
            // The opener waits for this answer, so its descriptors cannot change under the look.
            if (event.pid != ::getpid()) {
                ++childrenSeen_;
                if (HoldsAFanotifyGroup(event.pid)) ++childrenHoldingAGroup_;
            }
            const fanotify_response response{event.fd, FAN_ALLOW};
            if (::write(group_, &response, sizeof(response)) != sizeof(response)) std::perror("fanotify answer");
            ::close(event.fd);
        }
    }

    int group_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<int> childrenSeen_{0};
    std::atomic<int> childrenHoldingAGroup_{0};
};

std::u16string Text(const std::string& path) { return StringHelper::ToUtf16(StringHelper::ToWide(path)); }

int KernelCopyForCaller(const std::string& folder) {
    Write(folder + "/report", "a report");
    const int source = ::open((folder + "/report").c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return 10;
    WatchingGroup group(folder);
    if (!group.Watching()) return Skipped;
    CorvaneServiceKernel::Detail::CallerIdentity caller;
    caller.pid = ::getpid();
    try {
        CorvaneServiceKernel::Detail::CopyFileAsCaller(caller, source, folder + "/copied");
    } catch (const std::exception&) {
        return 12;
    }
    ::close(source);
    if (group.ChildrenSeen() == 0) return 20;  // the child's open was not looked at: the check proved nothing
    return group.ChildrenHoldingAGroup() == 0 ? 0 : 21;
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
        WatchingGroup group(folder);
        QuarCaller caller{sizeof(QuarCaller), 0, 0, 0, nullptr, 0};
        if (!group.Watching())
            result = Skipped;
        else if (restore(store, id.c_str(), Text(folder + "/restored/detected").c_str(), QUAR_RESTORE_TO_PATH,
                         &caller) != QUAR_ERROR_NONE)
            result = 15;
        else if (group.ChildrenSeen() == 0)
            result = 20;
        else if (group.ChildrenHoldingAGroup() != 0)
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
