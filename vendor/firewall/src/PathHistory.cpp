#include "PathHistory.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Firewall {

namespace {

// What changes which file a name in the folder stands for, or shows the file there (a process started from it
// opens it): each is a moment to look at the name. Removals and renames away keep the record as it is.
constexpr std::uint32_t Arrivals = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_OPEN;
// Renames inside the folder are followed, so more names are kept than the rules' own; bounded as the files are.
constexpr std::size_t FollowedNames = 64;
constexpr std::size_t RenamesUnderWay = 64;

}  // namespace

PathHistory::PathHistory(const std::vector<CompiledRule>& rules) {
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const CompiledRule& rule = rules[index];
        if (rule.action != FW_ACTION_DENY || rule.program.empty()) continue;
        const std::size_t slash = rule.program.rfind('/');
        if (slash == std::string::npos || slash + 1 == rule.program.size()) continue;
        Watched watched;
        watched.rule = index;
        watched.inbound = rule.inbound;
        watched.outbound = rule.outbound;
        watched.folder = slash == 0 ? "/" : rule.program.substr(0, slash);
        watched.name = rule.program.substr(slash + 1);
        if (rule.executable) watched.files.push_back(*rule.executable);
        watched_.push_back(std::move(watched));
    }
    if (watched_.empty()) return;
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (notify_ < 0 || stop_ < 0) return;
    for (std::size_t entry = 0; entry < watched_.size(); ++entry) {
        // One watch per folder: the kernel answers the same descriptor for a folder watched already.
        const int folder = ::inotify_add_watch(notify_, watched_[entry].folder.c_str(),
                                               Arrivals | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR);
        if (folder >= 0) folders_[folder].push_back(entry);
    }
    // What the paths name now: a file that took a path between the compiling and the watch is not missed.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Watched& watched : watched_) Look(watched, watched.folder + "/" + watched.name);
    }
    thread_ = std::thread([this] {
        for (;;) {
            pollfd descriptors[2] = {{notify_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(descriptors, 2, -1) < 0 && errno != EINTR) return;
            if (descriptors[1].revents) return;
            if (descriptors[0].revents) CatchUp();
        }
    });
}

PathHistory::~PathHistory() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        if (::write(stop_, &one, sizeof one) < 0) {
            // Only a full counter fails, and then the thread is woken already.
        }
        thread_.join();
    }
    if (notify_ >= 0) ::close(notify_);
    if (stop_ >= 0) ::close(stop_);
}

bool PathHistory::Named(std::size_t rule, const ExecutableIdentity& file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Read();
    for (const Watched& watched : watched_)
        if (watched.rule == rule)
            return std::any_of(watched.files.begin(), watched.files.end(),
                               [&](const ExecutableIdentity& known) { return known.SameFile(file); });
    return false;
}

void PathHistory::Record(std::size_t rule, const ExecutableIdentity& file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Watched& watched : watched_)
        if (watched.rule == rule) RecordLocked(watched, file);
}

void PathHistory::TakeOver(const PathHistory& previous) {
    std::vector<Watched> learned;
    {
        std::lock_guard<std::mutex> lock(previous.mutex_);
        previous.Read();
        learned = previous.watched_;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (Watched& watched : watched_) {
        for (const Watched& old : learned) {
            if (old.folder != watched.folder || old.name != watched.name || old.inbound != watched.inbound ||
                old.outbound != watched.outbound)
                continue;
            for (const ExecutableIdentity& file : old.files) RecordLocked(watched, file);
            for (const std::string& name : old.movedTo) {
                if (watched.movedTo.size() >= FollowedNames) break;
                watched.movedTo.insert(name);
            }
        }
    }
}

void PathHistory::CatchUp() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Read();
}

void PathHistory::Read() const {
    if (notify_ < 0) return;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(notify_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost: what the paths name now is all that can be known.
                for (Watched& watched : watched_) Look(watched, watched.folder + "/" + watched.name);
                leaving_.clear();
                continue;
            }
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end() || event->len == 0) continue;
            const std::string name(event->name);
            for (const std::size_t entry : folder->second) {
                Watched& watched = watched_[entry];
                const bool own = name == watched.name;
                const bool followed = !own && watched.movedTo.count(name) != 0;
                if (!own && !followed && !(event->mask & IN_MOVED_TO)) continue;
                const std::string path = watched.folder + "/" + name;
                if ((event->mask & IN_MOVED_TO) && event->cookie != 0) {
                    const auto leaving = leaving_.find(event->cookie);
                    if (leaving != leaving_.end() &&
                        std::find(leaving->second.begin(), leaving->second.end(), entry) != leaving->second.end()) {
                        // A file that had the rule's name went on to this one.
                        if (!own) {
                            if (watched.movedTo.size() >= FollowedNames) watched.movedTo.erase(watched.movedTo.begin());
                            watched.movedTo.insert(name);
                        }
                        Look(watched, path);
                        continue;
                    }
                }
                if (!own && !followed) continue;
                if (event->mask & Arrivals) Look(watched, path);
                if ((event->mask & IN_MOVED_FROM) && event->cookie != 0) {
                    if (leaving_.size() >= RenamesUnderWay) leaving_.clear();
                    leaving_[event->cookie].push_back(entry);
                }
                if (followed && (event->mask & (IN_MOVED_FROM | IN_DELETE))) watched.movedTo.erase(name);
            }
            if (event->mask & IN_MOVED_TO) leaving_.erase(event->cookie);
        }
    }
}

void PathHistory::Look(Watched& watched, const std::string& path) const {
    if (const auto file = IdentityOf(path)) RecordLocked(watched, *file);
}

void PathHistory::RecordLocked(Watched& watched, const ExecutableIdentity& file) const {
    for (const ExecutableIdentity& known : watched.files)
        if (known.SameFile(file)) return;
    if (watched.files.size() >= FilesPerRule) watched.files.erase(watched.files.begin() + 1);
    watched.files.push_back(file);
}

}  // namespace Firewall
