#include "CallbackQueue.h"

#include "Logger/LinesOnBehalf.h"
#include "Logger/Log.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RCF {
namespace {

std::atomic<std::size_t> defaultCallbackQueueFrames{1024};
std::atomic<std::size_t> defaultCallbackQueueBytes{8u << 20};

}  // namespace

void setDefaultCallbackQueueLimits(std::size_t frames, std::size_t bytes) {
    defaultCallbackQueueFrames = std::max<std::size_t>(frames, 1);
    defaultCallbackQueueBytes = bytes;
}
std::size_t getDefaultCallbackQueueFrames() { return defaultCallbackQueueFrames; }
std::size_t getDefaultCallbackQueueBytes() { return defaultCallbackQueueBytes; }

namespace Detail {
namespace {

// The process's one callback writer: a thread that waits until the sockets of the queues with waiting frames take
// bytes (or a stall time runs out) and flushes them. It never waits on a socket: every write is non-blocking, so
// one program that stops reading costs the others nothing. Made on first use and never destroyed, as a service
// may send its last callbacks while it ends.
class Writer {
  public:
    static Writer& Instance() {
        static Writer* writer = new Writer;
        return *writer;
    }

    void Schedule(std::shared_ptr<CallbackQueue> queue) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            incoming_.push_back(std::move(queue));
        }
        Wake();
    }

    void Watch(std::weak_ptr<CallbackQueue> queue) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            watchedIncoming_.push_back(std::move(queue));
        }
        Wake();
    }

    void Wake() {
        const std::uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

  private:
    Writer() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (wake_ < 0) throw Exception(RcfError_Unspecified, "couldn't make the callback writer's wake-up", errno);
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        std::vector<std::shared_ptr<CallbackQueue>> queues;
        std::vector<std::weak_ptr<CallbackQueue>> watched;
        std::vector<std::shared_ptr<CallbackQueue>> idle;
        std::vector<pollfd> descriptors;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (std::shared_ptr<CallbackQueue>& queue : incoming_) queues.push_back(std::move(queue));
                incoming_.clear();
                for (std::weak_ptr<CallbackQueue>& queue : watchedIncoming_) watched.push_back(std::move(queue));
                watchedIncoming_.clear();
            }
            // What can be written now goes out; a queue that is idle (or dropped) leaves the writer.
            queues.erase(std::remove_if(queues.begin(), queues.end(),
                                        [](const std::shared_ptr<CallbackQueue>& queue) { return !queue->Flush(); }),
                         queues.end());
            descriptors.assign(1, pollfd{wake_, POLLIN, 0});
            Deadline next = Deadline::Never();
            for (const std::shared_ptr<CallbackQueue>& queue : queues) {
                descriptors.push_back(pollfd{queue->Fd(), POLLOUT, 0});
                const Deadline stall = queue->StallDeadline();
                if (!stall.IsNever() && (next.IsNever() || stall.PollTimeout() < next.PollTimeout())) next = stall;
            }
            // The idle connections are watched for their program's hang-up (a queue that goes or closes leaves).
            idle.clear();
            watched.erase(std::remove_if(watched.begin(), watched.end(),
                                         [&](const std::weak_ptr<CallbackQueue>& weak) {
                                             const std::shared_ptr<CallbackQueue> queue = weak.lock();
                                             if (!queue) return true;
                                             const int fd = queue->IdleFd();
                                             if (fd == CallbackQueue::Closed) return true;
                                             if (fd >= 0) {
                                                 descriptors.push_back(pollfd{fd, POLLRDHUP, 0});
                                                 idle.push_back(queue);
                                             }
                                             return false;
                                         }),
                          watched.end());
            if (::poll(descriptors.data(), descriptors.size(), next.PollTimeout()) < 0 && errno != EINTR) continue;
            if (descriptors[0].revents & POLLIN) {
                std::uint64_t count = 0;
                while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
                }
            }
            const std::size_t firstIdle = descriptors.size() - idle.size();
            for (std::size_t i = 0; i < idle.size(); ++i)
                if (descriptors[firstIdle + i].revents) idle[i]->CloseIfHungUp();
        }
    }

    const int wake_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<CallbackQueue>> incoming_;
    std::vector<std::weak_ptr<CallbackQueue>> watchedIncoming_;
};

}  // namespace

CallbackQueue::CallbackQueue(ClientTransportAutoPtr transport) : transport_(std::move(transport)) {}

CallbackQueue::~CallbackQueue() = default;

void CallbackQueue::ThrowGone(const std::string& describe) const {
    throw Exception(RcfError_PeerDisconnect,
                    "the callback connection to " + describe +
                        (dropped_ ? " was dropped: the program did not read its callbacks" : " is closed"),
                    SubSystemError_PipeClosed);
}

void CallbackQueue::Push(std::string frame, unsigned stallMs, const std::string& describe) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (dropped_ || !transport_ || !transport_->getConnection().IsOpen()) ThrowGone(describe);
    stallMs_ = stallMs;
    if (frames_.empty()) {
        // Nothing waits: the socket takes what it can now, on this thread, and only the rest waits.
        std::size_t written = 0;
        int error = 0;
        const SendStatus status = transport_->getConnection().Send(
            frame.data(), frame.size(), Deadline::At(TimeHelper::Clock::System()->Steady()), written, error);
        if (status == SendStatus::Sent) return;
        if (status != SendStatus::TimedOut) {
            // Gone between frames: nothing of this one went out.
            CloseConnection();
            ThrowGone(describe);
        }
        frame.erase(0, written);
        lastProgress_ = TimeHelper::Clock::System()->Steady();
        offset_ = 0;
    } else if (frames_.size() >= getDefaultCallbackQueueFrames() ||
               queuedBytes_ + frame.size() > getDefaultCallbackQueueBytes()) {
        Drop("its callback queue is full (" + std::to_string(frames_.size()) + " frames, " +
             std::to_string(queuedBytes_) + " bytes waiting)");
        ThrowGone(describe);
    }
    queuedBytes_ += frame.size();
    frames_.push_back(std::move(frame));
    if (scheduled_) return;
    scheduled_ = true;
    lock.unlock();
    Writer::Instance().Schedule(shared_from_this());
}

bool CallbackQueue::WriteWaiting() {
    Connection& connection = transport_->getConnection();
    while (!frames_.empty()) {
        const std::string& first = frames_.front();
        std::size_t written = 0;
        int error = 0;
        const SendStatus status = connection.Send(first.data() + offset_, first.size() - offset_,
                                                  Deadline::At(TimeHelper::Clock::System()->Steady()), written, error);
        if (written > 0) lastProgress_ = TimeHelper::Clock::System()->Steady();
        offset_ += written;
        if (status == SendStatus::TimedOut) return true;
        if (status != SendStatus::Sent) return false;
        queuedBytes_ -= first.size();
        frames_.pop_front();
        offset_ = 0;
    }
    return true;
}

bool CallbackQueue::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dropped_ && transport_ && !frames_.empty()) {
        if (!WriteWaiting()) {
            // The program hung up: what waited is of no use, and the next call tells the stub.
            transport_->close();
            frames_.clear();
            queuedBytes_ = 0;
        } else if (!frames_.empty() && stallMs_ != 0 &&
                   TimeHelper::Clock::System()->Steady() - lastProgress_ >= std::chrono::milliseconds(stallMs_)) {
            Drop("it read nothing of its callbacks for " + std::to_string(stallMs_) + " ms");
        }
    }
    if (!dropped_ && transport_ && transport_->getConnection().IsOpen() && !frames_.empty()) return true;
    scheduled_ = false;
    idle_.notify_all();
    return false;
}

int CallbackQueue::Fd() {
    std::lock_guard<std::mutex> lock(mutex_);
    return transport_ ? transport_->getConnection().Fd() : -1;
}

Deadline CallbackQueue::StallDeadline() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stallMs_ == 0) return Deadline::Never();
    return Deadline::At(lastProgress_ + std::chrono::milliseconds(stallMs_));
}

void CallbackQueue::Drop(const std::string& reason) {
    dropped_ = true;
    frames_.clear();
    queuedBytes_ = 0;
    if (!transport_) return;
    Connection& connection = transport_->getConnection();
    const PeerCredentials& peer = connection.Peer();
    // Whoever's send found the program stuck, the line is on behalf of the program's user.
    const Logger::LinesOnBehalf onBehalf(Logger::LineOwner{peer.uid, peer.pid});
    CORVANE_LOG(L"RcfServer", Logger::LevelWarning,
                L"dropped the callback connection of process " << peer.pid << L" of user " << peer.uid << L": "
                                                               << StringHelper::ToWide(reason));
    CloseConnection();
}

ClientTransportAutoPtr CallbackQueue::Lend(const Deadline& deadline, const std::string& describe) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto waited = [&] { return !scheduled_ || dropped_; };
    if (deadline.IsNever())
        idle_.wait(lock, waited);
    else if (!idle_.wait_until(
                 lock, TimeHelper::Clock::System()->Steady() + std::chrono::milliseconds(deadline.PollTimeout()),
                 waited))
        throw Exception(RcfError_ClientCallTimeout,
                        "the callbacks waiting before a call to " + describe + " did not go out in time",
                        SubSystemError_PipeClosed);
    if (dropped_ || !transport_ || !transport_->getConnection().IsOpen()) ThrowGone(describe);
    return std::move(transport_);
}

void CallbackQueue::Return(ClientTransportAutoPtr transport) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transport_ = std::move(transport);
    }
    // Back among the idle connections the writer watches.
    Writer::Instance().Wake();
}

void CallbackQueue::Watch() { Writer::Instance().Watch(weak_from_this()); }

int CallbackQueue::IdleFd() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dropped_ || (transport_ && !transport_->getConnection().IsOpen())) return Closed;
    // Lent to a call, or with frames the writer sends: not watched meanwhile.
    if (!transport_ || scheduled_) return -1;
    return transport_->getConnection().Fd();
}

void CallbackQueue::CloseIfHungUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looked at again here, on the queue's own descriptor: the one polled may have been closed and its number
    // reused meanwhile.
    if (dropped_ || scheduled_ || !transport_ || !transport_->getConnection().IsOpen()) return;
    if (transport_->getConnection().PeerHungUp()) transport_->close();
}

bool CallbackQueue::Connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !dropped_ && transport_ && transport_->isConnected();
}

ClientTransportAutoPtr CallbackQueue::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (scheduled_) return nullptr;
    return std::move(transport_);
}

void CallbackQueue::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
    queuedBytes_ = 0;
    CloseConnection();
}

void CallbackQueue::CloseConnection() {
    if (!transport_ || !transport_->getConnection().IsOpen()) return;
    // While the writer holds the queue it may be waiting on the descriptor, which must not be reused before the
    // queue goes: the connection is only shut down then, and closes with the queue.
    if (scheduled_)
        ::shutdown(transport_->getConnection().Fd(), SHUT_RDWR);
    else
        transport_->close();
}

}  // namespace Detail
}  // namespace RCF
