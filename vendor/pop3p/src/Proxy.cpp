#include "Proxy.h"

#include "Log.h"
#include "Session.h"

#include "NetfilterSupport/Netfilter.h"
#include "NetfilterSupport/RedirectTable.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace Pop3Proxy {

Proxy::Proxy(Settings settings, BdpICallbacks* callbacks, std::vector<std::uint16_t> ports)
    : context_(std::move(settings), callbacks), ports_(std::move(ports)) {}

Proxy::~Proxy() { Stop(); }

bool Proxy::Start(std::string& error) {
    const Settings& settings = context_.settings;
    Log::Open(settings.logFile);
    try {
        folder_ = std::make_unique<FileSystemHelper::TemporaryFolder>("Pop3Proxy");
    } catch (const std::exception& failure) {
        error = std::string("no private folder for messages: ") + failure.what();
        return false;
    }
    context_.folder = folder_->Path();
    std::uint64_t spill = settings.spillBudget;
    if (spill == 0) {
        // The folder's file system also holds the databases, the quarantine and the logs.
        spill = 2ull << 30;
        struct statvfs space {};
        if (::statvfs(context_.folder.c_str(), &space) == 0)
            spill = std::min<std::uint64_t>(spill, static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize / 4);
    }
    context_.disk = std::make_unique<MemoryBudget>(spill);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    finished_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int on = 1;
    sockaddr_in& address = context_.listener;
    address.sin_family = AF_INET;
    address.sin_port = htons(settings.listenPort);
    if (listener_ < 0 || wake_ < 0 || finished_ < 0 ||
        ::inet_pton(AF_INET, settings.listenAddress.c_str(), &address.sin_addr) != 1 ||
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 128) != 0) {
        error = "cannot listen on " + settings.listenAddress + ":" + std::to_string(settings.listenPort) + ": " +
                std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t port = ntohs(address.sin_port);
    if (!settings.portFile.empty()) {
        const std::string text = std::to_string(port) + "\n";
        const std::string temporary = settings.portFile + ".new";
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        const bool written = file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (file >= 0) ::close(file);
        if (!written || ::rename(temporary.c_str(), settings.portFile.c_str()) != 0) {
            error = "cannot write the port file " + settings.portFile;
            return false;
        }
    }
    const NetfilterSupport::Permission permission = NetfilterSupport::NetfilterPermission();
    if (permission.allowed && !ports_.empty()) {
        try {
            redirect_ = std::make_unique<NetfilterSupport::RedirectTable>(TableName, ports_, port);
            context_.transparent = true;
        } catch (const std::exception& failure) {
            Log::Write(std::string("no redirect of POP3 connections: ") + failure.what());
        }
    } else {
        Log::Write("no redirect of POP3 connections: " +
                   (permission.allowed ? std::string("no ports") : permission.reason));
    }
    Log::Write("listening on " + settings.listenAddress + ":" + std::to_string(port) +
               (context_.transparent ? ", transparent" : "") +
               (settings.upstreamHost.empty()
                    ? ""
                    : ", fixed upstream " + settings.upstreamHost + ":" + std::to_string(settings.upstreamPort)));
    pool_ = std::make_unique<CallbackPool>(settings.callbackThreads);
    context_.pool = pool_.get();
    acceptor_ = std::thread([this] { Accept(); });
    return true;
}

void Proxy::Stop() {
    context_.stopping = true;
    if (acceptor_.joinable()) {
        const std::uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {
            // The acceptor also wakes on the listener's shutdown below.
        }
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& running : sessions_) running.session->Cancel();
    }
    // A session or worker waiting for a place of the callback gives up: nothing is offered any more.
    if (pool_) pool_->Close();
    Reap(true);
    // Every session waited for the callbacks it handed over: the workers are idle.
    context_.pool = nullptr;
    pool_.reset();
    redirect_.reset();
    if (listener_ >= 0) ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
    if (finished_ >= 0) ::close(finished_);
    listener_ = wake_ = finished_ = -1;
    folder_.reset();
}

void Proxy::Reap(bool all) {
    std::list<Running> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            auto next = std::next(it);
            if (all || it->finished) done.splice(done.end(), sessions_, it);
            it = next;
        }
    }
    for (auto& running : done) running.thread.join();
}

void Proxy::BackOff(std::chrono::milliseconds pause) {
    pollfd wake{wake_, POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(pause.count()));
}

void Proxy::Accept() {
    // Every failure of accept4 concerns one pending connection or the system's resources for a moment, never the
    // listener for good: each kind is logged once, the thread backs off briefly and accepts on. Only Stop ends it.
    std::set<int> logged;
    const auto failed = [&](const char* what, int error) {
        if (logged.insert(error).second)
            Log::Write(std::string(what) + " failed: " + std::strerror(error) + "; accepting goes on");
    };
    while (!context_.stopping) {
        pollfd descriptors[3] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}, {finished_, POLLIN, 0}};
        if (::poll(descriptors, 3, -1) < 0) {
            if (errno != EINTR) {
                failed("waiting for connections", errno);
                BackOff(std::chrono::milliseconds(50));
            }
            continue;
        }
        if (context_.stopping || descriptors[1].revents) return;
        if (descriptors[2].revents) {
            // A session ended: its thread and descriptors go back now, not when the next client comes.
            std::uint64_t count = 0;
            if (::read(finished_, &count, sizeof count) < 0) {
                // Non-blocking: another wake-up took it.
            }
            Reap(false);
        }
        if (!descriptors[0].revents) continue;
        const int client = accept_ ? accept_(listener_) : ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            const int error = errno;
            if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED) continue;
            failed("accepting a connection", error);
            // Out of descriptors or memory the pending connection stays queued: waiting a little lets some go
            // back; a network error of one connection needs only a short pause.
            const bool resources = error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
            BackOff(std::chrono::milliseconds(resources ? 50 : 5));
            continue;
        }
        Reap(false);
        std::lock_guard<std::mutex> lock(mutex_);
        if (sessions_.size() >= SessionLimit) {
            Log::Write("too many connections: one refused");
            ::close(client);
            continue;
        }
        sessions_.emplace_back();
        Running& running = sessions_.back();
        running.session = std::make_unique<Session>(context_, client);
        running.thread = SizedThread(SizedThread::CallbackStack, [this, &running] {
            running.session->Run();
            running.finished = true;
            const std::uint64_t one = 1;
            if (::write(finished_, &one, sizeof one) < 0) {
                // Only a full counter fails, and then the acceptor is woken already.
            }
        });
    }
}

}  // namespace Pop3Proxy
