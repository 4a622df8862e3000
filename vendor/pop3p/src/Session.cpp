// One POP3 proxy session: the client's and the server's sides, the line reader, the retrievals held for the
// message callback and the writes back. It stays whole because it is one state machine over two sockets whose
// queues bound each other (a slow client stops the server's reads and the reverse); the message store is apart.

#include "Session.h"

#include "CallbackPool.h"
#include "Context.h"
#include "Log.h"
#include "MessageStore.h"
#include "NetfilterSupport/Netfilter.h"
#include "NetfilterSupport/RedirectTable.h"
#include "Retrieval.h"
#include "TimeHelper/Clock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Pop3Proxy {

namespace {

// Far above the 512 bytes a POP3 status or command line may have; a longer one is not POP3.
constexpr std::size_t LineLimit = 8192;
// What a session queues for a slow client before it stops reading from the server.
constexpr std::size_t OutputLimit = 4u << 20;
// What a session queues for a server that does not read before it stops reading the client.
constexpr std::size_t ServerQueueLimit = 64u << 10;
// How much of a kept message is made ready for the client at a time.
constexpr std::size_t Part = 1u << 20;
// A callback that returns sooner than this gains nothing from a worker: handing a message over and back costs about
// as much processor time. (Its own thread's processor time would not do: a callback may wait for work done
// elsewhere.)
constexpr std::chrono::microseconds QuickCallback{50};

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void Signal(int event) {
    const std::uint64_t one = 1;
    if (::write(event, &one, sizeof one) < 0) {
        // Only a full counter fails, and then the session is woken already.
    }
}

}  // namespace

Session::Session(Context& context, int client)
    : context_(context), client_(client), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    lastClient_ = lastServer_ = TimeHelper::Clock::System()->Steady();
}

Session::~Session() {
    if (client_ >= 0) ::close(client_);
    if (server_ >= 0) ::close(server_);
    if (wake_ >= 0) ::close(wake_);
}

void Session::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    ::shutdown(client_, SHUT_RDWR);
    if (server_ >= 0) ::shutdown(server_, SHUT_RDWR);
    Signal(wake_);
}

bool Session::ConnectUpstream() {
    sockaddr_in original{};
    const bool haveOriginal =
        context_.transparent && NetfilterSupport::RedirectedDestination(client_, context_.listener, original);
    sockaddr_storage target{};
    socklen_t targetLength = 0;
    int family = AF_INET;
    if (haveOriginal) {
        std::memcpy(&target, &original, sizeof original);
        targetLength = sizeof original;
    } else if (!context_.settings.upstreamHost.empty()) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(context_.settings.upstreamHost.c_str(),
                          std::to_string(context_.settings.upstreamPort).c_str(), &hints, &found) != 0 ||
            !found) {
            Log::Write("the fixed upstream server's name does not resolve");
            return false;
        }
        std::memcpy(&target, found->ai_addr, found->ai_addrlen);
        targetLength = found->ai_addrlen;
        family = found->ai_family;
        ::freeaddrinfo(found);
    } else {
        Log::Write("a connection came straight to the listener and no fixed upstream is set: closed");
        return false;
    }
    const int server = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        server_ = server;
        if (cancelled_) return false;
    }
    if (context_.transparent) {
        // Our own connection passes both our redirect and the firewall: it was judged as the client's already.
        const std::uint32_t mark = NetfilterSupport::ProxyUpstreamMark;
        if (::setsockopt(server, SOL_SOCKET, SO_MARK, &mark, sizeof mark) != 0) {
            Log::Write(std::string("cannot mark the upstream connection: ") + std::strerror(errno));
            return false;
        }
    }
    // Connected without blocking, in slices, so a server that never answers neither outlasts the server's time
    // limit nor holds up the clean-up.
    const int flags = ::fcntl(server, F_GETFL);
    ::fcntl(server, F_SETFL, flags | O_NONBLOCK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&target), targetLength) != 0 && errno != EINPROGRESS) {
        Log::Write(std::string("cannot reach the server: ") + std::strerror(errno));
        return false;
    }
    const auto deadline = TimeHelper::Clock::System()->Steady() + context_.settings.serverTimeout;
    for (;;) {
        pollfd descriptor{server, POLLOUT, 0};
        if (::poll(&descriptor, 1, 100) > 0) break;
        if (context_.stopping || TimeHelper::Clock::System()->Steady() >= deadline) {
            Log::Write("the server did not answer the connection in time");
            return false;
        }
    }
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (::getsockopt(server, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) {
        Log::Write(std::string("cannot reach the server: ") + std::strerror(error));
        return false;
    }
    ::fcntl(server, F_SETFL, flags);
    // Commands and answers are relayed whole as soon as they are complete: waiting to coalesce them only adds
    // a round trip to every retrieval.
    const int on = 1;
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

void Session::Run() {
    if (wake_ >= 0) Serve();
    // What the client asked for before the end still reaches it, unless it is gone or stops reading.
    {
        std::lock_guard<std::mutex> lock(output_);
        ending_ = true;
    }
    using Clock = std::chrono::steady_clock;
    while (!context_.stopping && !timedOut_) {
        if (!Dispatch() || !Pump()) break;
        const Output output = Look();
        if (output.failed || output.empty) break;
        if (Offering()) lastClient_ = TimeHelper::Clock::System()->Steady();
        const auto idle = context_.settings.clientIdle -
                          (TimeHelper::Clock::System()->Steady() - std::max(lastClient_, output.lastTaken));
        if (idle <= Clock::duration::zero()) {
            timedOut_ = true;
            break;
        }
        pollfd descriptors[2] = {{output.queued ? client_ : -1, POLLOUT, 0}, {wake_, POLLIN, 0}};
        const int timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(idle).count()) + 1;
        const int ready = ::poll(descriptors, 2, timeout);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (descriptors[0].revents & (POLLHUP | POLLERR)) break;
        if ((descriptors[0].revents & POLLOUT) && !FlushClient()) break;
        if (descriptors[1].revents && !Woken()) break;
    }
    // A client past its time limit is owed nothing more: it is let go before the callbacks are waited for.
    if (timedOut_) CloseClient();
    // The messages with the callback hold this session's stores: they come back before it ends. Those not yet
    // offered never are.
    WaitForCallbacks();
    // Both ends learn at once that the session is over; the descriptors are closed when the proxy reaps it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    if (server_ >= 0) ::shutdown(server_, SHUT_RDWR);
}

void Session::CloseClient() {
    std::lock_guard<std::mutex> output(output_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (client_ < 0) return;
    // A shutdown would queue the end behind the answers the client never read, and the kernel would hold them (and
    // the connection) until they are taken. With answers still queued the connection is reset instead: the client
    // sees the end now.
    int unsent = 0;
    if (!toClient_.empty() || !waiting_.empty() || (::ioctl(client_, SIOCOUTQ, &unsent) == 0 && unsent > 0)) {
        const linger reset{1, 0};
        ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
        ::shutdown(client_, SHUT_RDWR);
    }
    ::close(client_);
    // A worker bringing a message back sends nothing more (and never to a descriptor number reused meanwhile).
    client_ = -1;
    failed_ = true;
}

void Session::WaitForCallbacks() {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    scanned_.wait(lock, [this] { return running_ == 0; });
}

Session::Output Session::Look() {
    std::lock_guard<std::mutex> lock(output_);
    Output output;
    // Recorded as the session will wait, so a worker knows when it must wake it.
    output.held = holding_ = Holding();
    output.queued = pollingOut_ = !toClient_.empty();
    output.empty = toClient_.empty() && waiting_.empty();
    output.failed = failed_;
    output.lastTaken = lastTaken_;
    output.queuedSince = queuedSince_;
    return output;
}

bool Session::Offering() {
    // Only a callback at work stops the clocks: a message waiting for a place lets them run.
    std::lock_guard<std::mutex> lock(mutex_);
    return inCallback_ > 0;
}

void Session::Serve() {
    if (!ConnectUpstream()) return;
    pending_.push_back(Kind::Greeting);
    using Clock = std::chrono::steady_clock;
    for (;;) {
        if (context_.stopping) return;
        // The server is read only while the client keeps up and the messages held are few; meanwhile its time
        // limit waits too.
        const Output output = Look();
        if (output.failed) return;
        const bool held = output.held;
        const auto now = TimeHelper::Clock::System()->Steady();
        if (held) lastServer_ = now;
        // A client that takes what it is sent is not idle, nor one waiting for the callback.
        lastClient_ = std::max(lastClient_, output.lastTaken);
        const bool offering = Offering();
        if (offering) lastClient_ = now;
        // A client that leaves its answers unread is idle however much it sends: the time runs from when it last
        // took some (or since they wait).
        const auto clientSince =
            output.queued && !offering ? std::max(output.lastTaken, output.queuedSince) : lastClient_;
        auto wait = context_.settings.clientIdle - (now - clientSince);
        if (!pending_.empty() || state_ != State::Status)
            wait = std::min<Clock::duration>(wait, context_.settings.serverTimeout - (now - lastServer_));
        if (state_ == State::Blind) wait = context_.settings.clientIdle - (now - std::max(clientSince, lastServer_));
        // A server that takes no commands while it is read is at fault; while it is not read, the client is.
        const bool toServer = !toServer_.empty();
        if (toServer && !held)
            wait = std::min<Clock::duration>(wait, context_.settings.serverTimeout - (now - lastServerTaken_));
        if (wait <= Clock::duration::zero()) {
            timedOut_ = true;
            Log::Write("session ended by its time limit");
            return;
        }
        const short clientEvents = static_cast<short>((toServer_.size() < ServerQueueLimit ? POLLIN : 0) |
                                                      (output.queued ? POLLOUT : 0));
        const short serverEvents = static_cast<short>((held ? 0 : POLLIN) | (toServer ? POLLOUT : 0));
        pollfd descriptors[3] = {{clientEvents ? client_ : -1, clientEvents, 0},
                                 {serverEvents ? server_ : -1, serverEvents, 0},
                                 {wake_, POLLIN, 0}};
        const int timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1;
        const int ready = ::poll(descriptors, 3, timeout);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        if (descriptors[2].revents && !Woken()) return;
        if ((descriptors[0].revents & POLLOUT) && !FlushClient()) return;
        if ((descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)) && !FromClient()) return;
        if (toServer && (descriptors[1].revents & (POLLOUT | POLLERR)) && !FlushServer()) return;
        if (!held && (descriptors[1].revents & (POLLIN | POLLHUP | POLLERR)) && !FromServer()) return;
    }
}

bool Session::FromClient() {
    char chunk[65536];
    const ssize_t got = ::recv(client_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) return true;
    // A client that only closed its sending side still gets what it asked for.
    if (got < 0) {
        std::lock_guard<std::mutex> lock(output_);
        failed_ = true;
    }
    if (got <= 0) return false;
    lastClient_ = TimeHelper::Clock::System()->Steady();
    if (state_ == State::Blind) return SendServer(std::string(chunk, static_cast<std::size_t>(got)));
    fromClient_.append(chunk, static_cast<std::size_t>(got));
    std::string out;
    for (;;) {
        const auto end = fromClient_.find('\n');
        if (end == std::string::npos) break;
        if (end + 1 > LineLimit) {
            Log::Write("a command line over the limit: session closed");
            return false;
        }
        std::string line = fromClient_.substr(0, end + 1);
        fromClient_.erase(0, end + 1);
        if (continuation_) {
            continuation_ = false;
        } else {
            std::string bare = line;
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
            const auto space = bare.find(' ');
            const std::string command = Upper(bare.substr(0, space));
            const bool argument = space != std::string::npos && bare.find_first_not_of(' ', space) != std::string::npos;
            Kind kind = Kind::Single;
            if (command == "RETR")
                kind = Kind::Retrieve;
            else if (command == "TOP" || command == "CAPA" || ((command == "LIST" || command == "UIDL") && !argument))
                kind = Kind::MultiLine;
            else if (command == "AUTH")
                kind = Kind::Auth;
            else if (command == "STLS")
                kind = Kind::Stls;
            if (pending_.empty()) lastServer_ = lastClient_;
            pending_.push_back(kind);
        }
        out += line;
    }
    if (fromClient_.size() > LineLimit) {
        Log::Write("a command line over the limit: session closed");
        return false;
    }
    return out.empty() || SendServer(out);
}

bool Session::FromServer() {
    char chunk[65536];
    const ssize_t got = ::recv(server_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) {
        // Whatever answer was under way stays cut: the client sees the connection close without a terminator.
        if (state_ == State::Retrieve) Log::Write("the server closed in the middle of a message");
        return false;
    }
    lastServer_ = TimeHelper::Clock::System()->Steady();
    if (state_ == State::Blind) return SendClient(chunk, static_cast<std::size_t>(got));
    // What arrived is taken straight from the chunk; only bytes that cannot be judged yet (a part of a status
    // line, a dot at a line's start) wait in fromServer_ for the next read.
    if (fromServer_.empty()) return ProcessServer(chunk, static_cast<std::size_t>(got));
    fromServer_.append(chunk, static_cast<std::size_t>(got));
    std::string pending;
    pending.swap(fromServer_);
    return ProcessServer(pending.data(), pending.size());
}

bool Session::ProcessServer(const char* data, std::size_t size) {
    const bool ok = Process(data, size);
    if (ok) fromServer_.append(data, size);
    return ok;
}

bool Session::Process(const char*& data, std::size_t& size) {
    auto take = [&](std::size_t count) {
        data += count;
        size -= count;
    };
    while (size > 0) {
        if (state_ == State::Blind) {
            const bool sent = SendClient(data, size);
            take(size);
            return sent;
        }
        if (state_ == State::Status) {
            const void* found = std::memchr(data, '\n', size);
            if (!found) {
                if (size > LineLimit) {
                    Log::Write("a status line over the limit: session closed");
                    return false;
                }
                return true;
            }
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            if (end + 1 > LineLimit) {
                Log::Write("a status line over the limit: session closed");
                return false;
            }
            const std::string line(data, end + 1);
            take(end + 1);
            if (!StartAnswer(line)) return false;
            continue;
        }
        std::size_t used = 0;
        if (state_ == State::Relay) {
            used = reader_->Feed(data, size, nullptr);
            if (!SendClient(data, used)) return false;
        } else {
            // What this read can add is made room for first: a message that fits neither budget is not kept (and so
            // not scanned) but relayed as it comes, as one over the size limit is.
            if (!store_->Reserve(size)) {
                if (!RelayOversized("a message that does not fit the spill budget is relayed unscanned")) return false;
                continue;
            }
            bool failed = false;
            used = reader_->Feed(data, size, [&](const char* piece, std::size_t length) {
                if (!failed && !store_->Append(piece, length)) failed = true;
            });
            if (failed) {
                Log::Write(std::string("cannot keep a message: ") + std::strerror(errno) + ": session closed");
                return false;
            }
        }
        take(used);
        if (state_ == State::Retrieve && store_->Size() > context_.settings.messageLimit) {
            if (!RelayOversized("a message over the size limit is relayed unscanned")) return false;
            // The reader took the terminating line already.
            if (reader_->Done() && !SendClient(".\r\n")) return false;
        }
        if (reader_->Done()) {
            if (state_ == State::Retrieve && !FinishRetrieval()) return false;
            reader_.reset();
            store_.reset();
            pending_.pop_front();
            state_ = State::Status;
            continue;
        }
        if (used == 0) return true;
    }
    return true;
}

bool Session::StartAnswer(const std::string& line) {
    if (pending_.empty()) return SendClient(line);
    const Kind kind = pending_.front();
    if (kind == Kind::Auth && StartsWith(line, "+ ")) {
        continuation_ = true;
        return SendClient(line);
    }
    if (kind == Kind::Auth && (line == "+\r\n" || line == "+\n")) {
        continuation_ = true;
        return SendClient(line);
    }
    const bool ok = StartsWith(line, "+OK");
    if (ok && kind == Kind::Retrieve) {
        status_ = line;
        crlfOnly_ = context_.parseCrlf.load();
        reader_ = std::make_unique<MultiLineReader>(crlfOnly_);
        store_ = std::make_unique<MessageStore>(context_.budget, context_.settings.memoryLimit, context_.folder,
                                                context_.disk.get());
        store_->Expect(Retrieval::OctetCount(line));
        state_ = State::Retrieve;
        return true;
    }
    if (ok && kind == Kind::MultiLine) {
        reader_ = std::make_unique<MultiLineReader>(context_.parseCrlf.load());
        state_ = State::Relay;
        return SendClient(line);
    }
    pending_.pop_front();
    continuation_ = false;
    if (ok && kind == Kind::Stls) {
        // TLS follows: nothing past this point can be read, so every byte is relayed as it is.
        state_ = State::Blind;
        if (!SendClient(line)) return false;
        if (!fromClient_.empty() && !SendServer(fromClient_)) return false;
        fromClient_.clear();
        return true;
    }
    return SendClient(line);
}

bool Session::RelayOversized(const char* why) {
    Log::Write(why);
    // The stuffed form of what the reader took so far goes out first; the rest goes through as it comes.
    state_ = State::Relay;
    return Queue(std::make_unique<Retrieval>(std::move(store_), status_, crlfOnly_, false));
}

bool Session::FinishRetrieval() {
    store_->Trim();
    return Queue(std::make_unique<Retrieval>(std::move(store_), status_, crlfOnly_, true));
}

bool Session::Queue(std::unique_ptr<Retrieval> retrieval) {
    // A message that is not to be scanned may be sent and gone as soon as it is queued.
    Retrieval* const unscanned = retrieval->Ready() ? nullptr : retrieval.get();
    {
        std::lock_guard<std::mutex> lock(output_);
        waiting_.push_back(Waiting{std::move(retrieval), {}});
        ++held_;
    }
    if (unscanned) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            unscanned_.push_back(unscanned);
        }
        if (!Dispatch()) return false;
    }
    return Pump();
}

bool Session::Dispatch() {
    const std::size_t most = context_.settings.messagesInFlight;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Each waiting message has a worker on its way to it, or the bound is reached: a worker takes the
            // next waiting message itself when it is done with one.
            if (unscanned_.size() <= starting_ || running_ >= most) return true;
            ++running_;
            ++starting_;
        }
        // Unknown until one came back: a session's first messages go to workers. A quick callback is offered here,
        // when a place is free at once; otherwise the message waits for a worker (and a place) while the session
        // reads on, its time limits running.
        CallbackPool& pool = *context_.pool;
        const bool placed = (most == 1 || quick_) && pool.TryTakePlace();
        if (!placed && most > 1) {
            pool.Run([this] { OfferWaiting(); });
            continue;
        }
        Retrieval* retrieval = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --starting_;
            // A worker done meanwhile may have taken it.
            if (unscanned_.empty()) {
                --running_;
                if (placed) pool.GivePlace();
                return true;
            }
            retrieval = unscanned_.front();
            unscanned_.pop_front();
        }
        // One message at a time: the session's thread waits for a place itself, as long as its client may wait.
        if (!placed && !pool.TakePlace(lastClient_ + context_.settings.clientIdle)) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                --running_;
                scanned_.notify_all();
            }
            if (!context_.stopping) Log::Write("session ended by its time limit");
            timedOut_ = true;
            return false;
        }
        Took(Offer(*retrieval));
        pool.GivePlace();
        {
            std::lock_guard<std::mutex> lock(output_);
            retrieval->SetReady();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
            scanned_.notify_all();
        }
        // Neither side was read while the callback ran: its time counts against neither.
        lastClient_ = lastServer_ = TimeHelper::Clock::System()->Steady();
    }
}

void Session::OfferWaiting() {
    bool first = true;
    for (;;) {
        Retrieval* retrieval = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (first) --starting_;
            first = false;
            if (closing_ || context_.stopping || unscanned_.empty()) {
                // Everything under the lock: once the session sees the count fall, the worker no longer touches it.
                --running_;
                scanned_.notify_all();
                return;
            }
            retrieval = unscanned_.front();
            unscanned_.pop_front();
        }
        // Without a place only when the proxy stops: the message is then not offered.
        const bool placed = context_.pool->TakePlace(std::nullopt);
        Took(Offer(*retrieval));
        if (placed) context_.pool->GivePlace();
        if (!context_.stopping) retrieval->Prepare(context_.budget);
        // The worker that brings back the message the client waits for sends it, and those behind it that are back
        // already, so the session's thread goes on reading the server meanwhile. The message may be sent and gone
        // after this.
        std::lock_guard<std::mutex> lock(output_);
        retrieval->SetReady();
        if (!failed_ && !PumpLocked()) failed_ = true;
        // The session is woken only when it waits for what changed here.
        bool wake = failed_ || ending_;
        if (!pollingOut_ && !toClient_.empty()) wake = pollingOut_ = true;
        if (holding_ && !Holding()) {
            holding_ = false;
            wake = true;
        }
        if (wake) Signal(wake_);
    }
}

void Session::Took(std::chrono::steady_clock::duration callback) { quick_ = callback < QuickCallback; }

std::chrono::steady_clock::duration Session::Offer(Retrieval& retrieval) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++inCallback_;
    }
    const auto took = retrieval.Scan(context_);
    std::lock_guard<std::mutex> lock(mutex_);
    --inCallback_;
    return took;
}

bool Session::Holding() const {
    if (toClient_.size() + waitingBytes_ > OutputLimit) return true;
    // Once held, the server waits until half the bound is free, so the session is woken for several messages at
    // a time rather than for each.
    const std::size_t most = context_.settings.messagesInFlight;
    return held_ >= (holding_ ? most / 2 + 1 : most);
}

bool Session::Woken() {
    std::uint64_t count = 0;
    if (::read(wake_, &count, sizeof count) < 0) {
        // Nothing to take: another wake-up took it.
    }
    return Dispatch() && Pump();
}

bool Session::Pump() {
    std::lock_guard<std::mutex> lock(output_);
    if (!failed_ && !PumpLocked()) failed_ = true;
    return !failed_;
}

bool Session::PumpLocked() {
    while (!waiting_.empty() && toClient_.size() <= OutputLimit) {
        Waiting& front = waiting_.front();
        // A later message that came back first waits for the earlier ones.
        if (front.retrieval && !front.retrieval->Ready()) return true;
        if (!front.retrieval) {
            std::string bytes;
            bytes.swap(front.bytes);
            waitingBytes_ -= bytes.size();
            waiting_.pop_front();
            if (!Write(bytes.data(), bytes.size())) return false;
            continue;
        }
        std::string out;
        if (!front.retrieval->Render(out, Part)) {
            Log::Write(std::string("cannot read a kept message: ") + std::strerror(errno) + ": session closed");
            return false;
        }
        if (front.retrieval->Rendered()) {
            waiting_.pop_front();
            --held_;
        }
        if (!Write(out.data(), out.size())) return false;
    }
    return true;
}

bool Session::SendClient(const char* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(output_);
    if (failed_) return false;
    if (waiting_.empty()) {
        if (!Write(data, size)) failed_ = true;
        return !failed_;
    }
    if (waiting_.back().retrieval) waiting_.push_back(Waiting{});
    waiting_.back().bytes.append(data, size);
    waitingBytes_ += size;
    return true;
}

bool Session::Write(const char* data, std::size_t size) {
    if (toClient_.empty()) {
        // Sent straight from where it lies; only what the client cannot take yet is queued.
        while (size > 0) {
            const ssize_t sent = ::send(client_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (sent <= 0) return false;
            lastTaken_ = TimeHelper::Clock::System()->Steady();
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        if (size == 0) return true;
    }
    if (toClient_.empty()) queuedSince_ = TimeHelper::Clock::System()->Steady();
    toClient_.append(data, size);
    return true;
}

bool Session::FlushClient() {
    std::lock_guard<std::mutex> lock(output_);
    if (failed_) return false;
    if (!FlushLocked() || !PumpLocked()) {
        failed_ = true;
        return false;
    }
    return true;
}

bool Session::FlushLocked() {
    // Sent bytes are dropped from the front only now and then, so a long queue is not moved for every send.
    std::size_t at = 0;
    bool ok = true;
    while (at < toClient_.size()) {
        const ssize_t sent = ::send(client_, toClient_.data() + at, toClient_.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (sent <= 0) {
            ok = false;
            break;
        }
        lastTaken_ = TimeHelper::Clock::System()->Steady();
        at += static_cast<std::size_t>(sent);
    }
    toClient_.erase(0, at);
    return ok;
}

bool Session::SendServer(const std::string& text) {
    if (toServer_.empty()) lastServerTaken_ = TimeHelper::Clock::System()->Steady();
    toServer_ += text;
    return FlushServer();
}

bool Session::FlushServer() {
    std::size_t at = 0;
    bool ok = true;
    while (at < toServer_.size()) {
        const ssize_t sent = ::send(server_, toServer_.data() + at, toServer_.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (sent <= 0) {
            ok = false;
            break;
        }
        lastServerTaken_ = TimeHelper::Clock::System()->Steady();
        at += static_cast<std::size_t>(sent);
    }
    toServer_.erase(0, at);
    return ok;
}

}  // namespace Pop3Proxy
