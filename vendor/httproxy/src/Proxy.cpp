#include "Proxy.h"

#include "ClientConnection.h"
#include "Message.h"

#include "NetfilterSupport/Netfilter.h"
#include "TimeHelper/Clock.h"

#include <boost/asio/write.hpp>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace HttpProxy {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Proxy::Proxy(const Settings& settings, const _BdpCallbacks& callbacks, void* context, std::vector<uint16_t> ports)
    : settings_(settings),
      callbacks_(callbacks),
      context_(context),
      ports_(ports.begin(), ports.end()),
      maxBodySize_(settings.maxBodySize) {}

Proxy::~Proxy() { Stop(); }

bool Proxy::Start(std::string& error) {
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(settings_.listenAddress), settings_.listenPort);
        acceptor_.emplace(io_);
        acceptor_->open(endpoint.protocol());
        acceptor_->set_option(tcp::acceptor::reuse_address(true));
        acceptor_->bind(endpoint);
        acceptor_->listen(asio::socket_base::max_listen_connections);
        listener_ = acceptor_->local_endpoint();
    } catch (const std::exception& failure) {
        error = "Couldn't listen on " + settings_.listenAddress + ":" + std::to_string(settings_.listenPort) + ": " +
                failure.what();
        acceptor_.reset();
        return false;
    }
    if (!settings_.portFile.empty()) {
        std::ofstream file(settings_.portFile, std::ios::trunc);
        file << listener_.address().to_string() << ':' << listener_.port() << '\n';
        if (!file.flush()) {
            error = "Couldn't write the proxy's address to " + settings_.portFile;
            acceptor_.reset();
            return false;
        }
    }
    // Transparent only where the packet filter may be changed; otherwise the proxy serves explicit clients.
    if (NetfilterSupport::NetfilterPermission().allowed) {
        try {
            redirect_.emplace(std::vector<uint16_t>(ports_.begin(), ports_.end()), listener_.port());
        } catch (const std::exception& failure) {
            error = failure.what();
            acceptor_.reset();
            return false;
        }
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        error = "Couldn't make the proxy's housekeeping event";
        redirect_.reset();
        acceptor_.reset();
        return false;
    }
    housekeeper_ = std::thread([this] { Housekeep(); });
    acceptThread_ = std::thread([this] { Accept(); });
    return true;
}

void Proxy::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ && !acceptThread_.joinable() && connections_.empty()) return;
        stopping_ = true;
        for (auto& running : connections_) running.connection->Stop();
    }
    slotFree_.notify_all();
    budgetFree_.notify_all();
    // Shut down, not closed, while the accepting thread may be inside accept: that wakes it without touching the
    // acceptor object under it.
    if (acceptor_) ::shutdown(acceptor_->native_handle(), SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    Wake();
    if (housekeeper_.joinable()) housekeeper_.join();
    std::list<Running> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connections.swap(connections_);
    }
    // Joined outside the mutex: a connection's thread takes it to finish its callback.
    for (auto& running : connections) running.thread.join();
    redirect_.reset();
    acceptor_.reset();
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
}

void Proxy::Accept() {
    for (;;) {
        tcp::socket socket(io_);
        boost::system::error_code error;
        acceptor_->accept(socket, error);
        Reap();
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopping_) return;
        if (error) continue;
        const auto serving = std::count_if(connections_.begin(), connections_.end(),
                                           [](const Running& running) { return !running.over; });
        if (static_cast<std::uint64_t>(serving) >= settings_.maxConnections) {
            lock.unlock();
            static const std::string busy =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 20\r\n"
                "Connection: close\r\n\r\n503 Service Unavailable\n";
            // A new connection's send buffer is empty: the answer goes in whole without waiting.
            ::send(socket.native_handle(), busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            Drain(socket.release(error));
            continue;
        }
        auto connection = std::make_shared<ClientConnection>(*this, std::move(socket));
        connections_.push_back(Running{connection, {}, false});
        auto entry = std::prev(connections_.end());
        entry->thread = std::thread([this, connection, entry] {
            const auto over = [this, entry] {
                std::lock_guard<std::mutex> lock(mutex_);
                entry->over = true;
            };
            try {
                connection->Serve(over);
            } catch (...) {
                // Serve answers what it can; nothing of one connection may end the service.
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                entry->over = true;
                entry->finished = true;
            }
            // Its thread, io_context and buffers go back now, not when the next client comes.
            Wake();
        });
    }
}

void Proxy::Wake() {
    const std::uint64_t one = 1;
    if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
        // Only a full counter fails, and then the housekeeper is woken already.
    }
}

void Proxy::Drain(int socket) {
    if (socket < 0) return;
    // The answer is followed by the end of the stream; the client's own sending goes on and is read below.
    ::shutdown(socket, SHUT_WR);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_ && draining_ < settings_.drainConnections) {
            ++draining_;
            handedOver_.push_back(socket);
            socket = -1;
        }
    }
    if (socket >= 0) {
        ::close(socket);
        return;
    }
    Wake();
}

void Proxy::Housekeep() {
    using Clock = std::chrono::steady_clock;
    std::vector<Drained> drained;
    std::vector<pollfd> descriptors;
    std::vector<char> discard(64 * 1024);
    for (;;) {
        descriptors.assign(1, pollfd{wake_, POLLIN, 0});
        Clock::time_point now = TimeHelper::Clock::System()->Steady();
        int timeout = -1;
        for (const Drained& one : drained) {
            descriptors.push_back(pollfd{one.socket, POLLIN, 0});
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(one.deadline - now).count();
            const int wait = static_cast<int>(std::max<std::int64_t>(0, left));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
        if (::poll(descriptors.data(), descriptors.size(), timeout) < 0 && errno != EINTR) continue;
        now = TimeHelper::Clock::System()->Steady();
        std::size_t ended = 0;
        for (std::size_t i = 0; i < drained.size();) {
            Drained& one = drained[i];
            bool done = now >= one.deadline;
            if (!done && descriptors[i + 1].revents) {
                for (;;) {
                    const ssize_t got = ::recv(one.socket, discard.data(), discard.size(), MSG_DONTWAIT);
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (got <= 0) {
                        done = true;
                        break;
                    }
                    one.bytes += static_cast<std::uint64_t>(got);
                    if (one.bytes > settings_.drainBytes) {
                        done = true;
                        break;
                    }
                }
            }
            if (done) {
                ::close(one.socket);
                descriptors[i + 1] = descriptors[drained.size()];
                one = drained.back();
                drained.pop_back();
                ++ended;
            } else {
                ++i;
            }
        }
        if (descriptors[0].revents) {
            std::uint64_t count = 0;
            if (::read(wake_, &count, sizeof count) < 0) {
                // Non-blocking: nothing to read means another wake-up took it.
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            draining_ -= ended;
            for (const int socket : handedOver_) drained.push_back(Drained{socket, now + settings_.drainTime});
            handedOver_.clear();
            if (stopping_) break;
        }
        Reap();
    }
    for (const Drained& one : drained) ::close(one.socket);
    std::lock_guard<std::mutex> lock(mutex_);
    draining_ -= drained.size();
}

void Proxy::Reap() {
    std::list<Running> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->finished) {
                finished.splice(finished.end(), connections_, it++);
            } else {
                ++it;
            }
        }
    }
    for (auto& running : finished) running.thread.join();
}

bool Proxy::Deliver(Message& message) {
    if (!callbacks_.on_message) return !Stopping();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        slotFree_.wait(lock, [this] { return stopping_ || runningCallbacks_ < settings_.callbackSlots; });
        if (stopping_) return false;
        ++runningCallbacks_;
    }
    callbacks_.on_message(context_, &message);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --runningCallbacks_;
    }
    slotFree_.notify_one();
    return !Stopping();
}

bool Proxy::Reserve(std::uint64_t bytes, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (bytes > settings_.memoryBudget) return false;
    budgetFree_.wait_until(lock, deadline,
                           [&] { return stopping_ || reserved_ + bytes <= settings_.memoryBudget; });
    if (stopping_ || reserved_ + bytes > settings_.memoryBudget) return false;
    reserved_ += bytes;
    return true;
}

void Proxy::Release(std::uint64_t bytes) {
    if (bytes == 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reserved_ -= bytes;
    }
    budgetFree_.notify_all();
}

bool Proxy::Admit(std::int64_t user) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t& held = users_[user];
    if (held >= settings_.userConnections) return false;
    ++held;
    return true;
}

void Proxy::Leave(std::int64_t user) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = users_.find(user);
    if (it != users_.end() && --it->second == 0) users_.erase(it);
}

bool Proxy::Stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

std::uint32_t Proxy::MaxBodySize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxBodySize_;
}

void Proxy::SetMaxBodySize(std::uint32_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    maxBodySize_ = size;
}

}  // namespace HttpProxy
