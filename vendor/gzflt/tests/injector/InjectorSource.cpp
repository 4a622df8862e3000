#include "InjectorSource.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Gzflt {

std::uint64_t InjectorSource::Submit(Event::Kind kind, const std::string& path, pid_t pid, const std::string& program,
                                     bool network) {
    return SubmitNamed(kind, path, path, false, pid, program, network);
}

std::uint64_t InjectorSource::SubmitNamed(Event::Kind kind, const std::string& path, const std::string& shown,
                                          bool otherNamespace, pid_t pid, const std::string& program, bool network) {
    Event event;
    event.kind = kind;
    event.descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    event.pid = pid;
    event.network = network;
    std::lock_guard<std::mutex> guard(lock_);
    event.token = ++nextToken_;
    if (event.descriptor < 0) return 0;
    paths_[event.token] = shown;
    if (otherNamespace) otherNamespace_.insert(event.token);
    programs_[pid] = program;
    (kind == Event::CloseWrite ? closeWrites_ : events_).push_back(event);
    changed_.notify_all();
    return event.token;
}

int InjectorSource::Wait(std::uint64_t token, int timeoutMs) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answers_.count(token) != 0; }))
        return -1;
    return answers_[token];
}

std::uint32_t InjectorSource::Count(int what) {
    std::lock_guard<std::mutex> guard(lock_);
    return counts_[what];
}

std::int32_t InjectorSource::Open() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    return 0;
}

int InjectorSource::Read(Event* event, int timeoutMs) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !events_.empty(); })) return 0;
    *event = events_.front();
    events_.pop_front();
    return 1;
}

bool InjectorSource::Ready(int timeoutMs) {
    std::unique_lock<std::mutex> lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !events_.empty(); });
}

int InjectorSource::ReadCloseWrite(Event* event, int timeoutMs) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !closeWrites_.empty(); })) return 0;
    *event = closeWrites_.front();
    closeWrites_.pop_front();
    ++counts_[5];
    return 1;
}

void InjectorSource::Answer(const Event& event, bool allow) {
    std::lock_guard<std::mutex> guard(lock_);
    // A second answer would be a fault of the core: it is kept visible as a count.
    if (answers_.count(event.token)) ++counts_[100];
    answers_[event.token] = allow ? 1 : 0;
    changed_.notify_all();
}

void InjectorSource::Mark(bool on, bool /*network*/) {
    std::lock_guard<std::mutex> guard(lock_);
    ++counts_[on ? 0 : 1];
    marked_ = on;
}

std::vector<std::string> InjectorSource::MarkNewMounts() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> devices;
    if (marked_) devices.swap(newMounts_);
    return devices;
}

void InjectorSource::AddMount(const std::string& device) {
    std::lock_guard<std::mutex> guard(lock_);
    newMounts_.push_back(device);
}

bool InjectorSource::Ignore(int /*descriptor*/) {
    std::lock_guard<std::mutex> guard(lock_);
    ++counts_[2];
    return true;
}

void InjectorSource::RemoveIgnore(int /*descriptor*/) {
    std::lock_guard<std::mutex> guard(lock_);
    ++counts_[3];
}

void InjectorSource::FlushIgnores() {
    std::lock_guard<std::mutex> guard(lock_);
    ++counts_[4];
}

void InjectorSource::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = false;
    for (Event& event : events_) ::close(event.descriptor);
    for (Event& event : closeWrites_) ::close(event.descriptor);
    events_.clear();
    closeWrites_.clear();
}

std::string InjectorSource::DosName(const Event& event) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = paths_.find(event.token);
    return found == paths_.end() ? std::string() : found->second;
}

bool InjectorSource::OtherNamespace(const Event& event) {
    std::lock_guard<std::mutex> guard(lock_);
    return otherNamespace_.count(event.token) != 0;
}

std::string InjectorSource::NtPath(const Event& event) {
    struct stat status {};
    if (::fstat(event.descriptor, &status) != 0) return std::string();
    return "/dev/block/" + std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev)) +
           DosName(event);
}

void InjectorSource::HoldProgramLookups(bool hold) {
    std::lock_guard<std::mutex> guard(lock_);
    holdPrograms_ = hold;
    changed_.notify_all();
}

std::string InjectorSource::Program(pid_t pid) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return !holdPrograms_; });
    const auto found = programs_.find(pid);
    return found == programs_.end() ? std::string() : found->second;
}

}  // namespace Gzflt
