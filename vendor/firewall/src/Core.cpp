/*
 * Compiles the caller's rules and adapters into a packet-filter table, keeps that table in step
 * with the host's interfaces, and decides queued connections in user space where the rules need
 * it. Update copies the state and hands it to Apply; the adapter thread runs the same Apply with
 * the last applied state. Packets from the queue go through Decide and DecideFor to a shared
 * matcher that Apply swaps, and a report decision goes on to the caller's callback. Initialize has
 * to succeed before Update does anything. Where locks nest, applyMutex_ is taken before
 * ObjectsMutex() or matcherMutex_, never after.
 */
#include "Core.h"

#include "NetfilterSupport/Netfilter.h"
#include "QueueRule.h"
#include "StringHelper/StringHelper.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

#include <map>

namespace Firewall {

// Built on first use, so it is ready whichever object asks for it first. Being recursive, it lets
// a thread that already holds it enter again.
std::recursive_mutex& ObjectsMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

Core::Core(const _FwCallbacks2& callbacks, std::u16string productName, void* context, std::string table)
    : callbacks_(callbacks), productName_(std::move(productName)), context_(context), table_(std::move(table)) {
    const NetfilterSupport::Permission permission = NetfilterSupport::NetfilterPermission();
    // Read once here and kept for the core's life. Without the permission, Apply still compiles a
    // state and reports success, but runs nothing in the kernel.
    filtering_ = permission.allowed;
    notFilteringReason_ = permission.reason;
    lastFailure_ = notFilteringReason_;
    applied_ = state;
    const char* queue = std::getenv("CORVANE_FIREWALL_QUEUE");
    if (queue && *queue) {
        char* end = nullptr;
        const unsigned long number = std::strtoul(queue, &end, 10);
        // The whole text must be a decimal number up to 65535: "5000" is taken, while "5000x"
        // stops strtoul at the x and leaves the default 4242.
        if (*end == '\0' && number <= 65535) queueNumber_ = static_cast<uint16_t>(number);
    }
}

Core::~Core() {
    // The queue thread goes first: it calls back, and no callback may come after the core is gone. It is joined
    // without the apply mutex, which a callback that updates the core takes.
    std::unique_ptr<PacketQueue> queue;
    {
        std::lock_guard<std::mutex> apply(applyMutex_);
        queue = std::move(queue_);
    }
    queue.reset();
    // Stop joins the adapter thread, which may be waiting for applyMutex_ in AdaptersChanged, so
    // it has to come before the lock below or the two would wait for each other.
    if (watcher_) watcher_->Stop();
    std::lock_guard<std::mutex> apply(applyMutex_);
    // packetFilter_ is null when Initialize never ran or failed early; then there is no table of
    // this core to remove.
    if (filtering_ && packetFilter_) {
        std::string error;
        packetFilter_->Run(RemoveTableCommands(table_), error);
    }
}

std::string Core::LastFailure() const {
    std::lock_guard<std::mutex> lock(failureMutex_);
    return lastFailure_;
}

void Core::SetFailure(const std::string& text) {
    std::lock_guard<std::mutex> lock(failureMutex_);
    lastFailure_ = text;
}

int32_t Core::Initialize() {
    {
        std::lock_guard<std::recursive_mutex> objects(ObjectsMutex());
        if (initialized_) return FW_ERROR_CORE_ALREADY_INITIALIZED;
    }
    std::vector<Adapter> listed;
    try {
        // The watcher subscribes in its constructor, before the list is read. A change between the
        // two is then still delivered once the thread starts; in the other order it would be lost.
        watcher_ = std::make_unique<AdapterWatcher>();
        listed = AdapterWatcher::List();
    } catch (const std::exception& error) {
        watcher_.reset();
        SetFailure(error.what());
        return FW_ERROR_INTERNAL_ERROR;
    }
    if (filtering_) {
        std::lock_guard<std::mutex> apply(applyMutex_);
        try {
            packetFilter_ = std::make_unique<PacketFilter>();
        } catch (const std::exception&) {
            watcher_.reset();
            return FW_ERROR_NO_MEMORY;
        }
        try {
            queue_ = std::make_unique<PacketQueue>(queueNumber_,
                                                   [this](const QueuedPacket& packet) { return Decide(packet); });
            queue_->Start();
        } catch (const std::exception& error) {
            // Only a state that needs the queue fails for it; everything else still applies.
            queueFailure_ = error.what();
        }
        // A table of this name left by a run that crashed.
        std::string error;
        // On this failure the watcher and filter are dropped and initialized_ stays false, so
        // Update keeps refusing.
        if (!packetFilter_->Run(RemoveTableCommands(table_), error)) {
            watcher_.reset();
            packetFilter_.reset();
            SetFailure(error);
            return FW_ERROR_INTERNAL_ERROR;
        }
        // A forced road wins without a probe. Otherwise the probe's own success decides, and its
        // failure is no error of Initialize: the text stays in the local variable and the Xtables
        // road is used.
        if (const std::optional<QueueRoad> forced = ForcedQueueRoad())
            queueRoad_ = *forced;
        else if (IsValidTableName(table_) && packetFilter_->Run(NativeQueueProbeCommands(table_, queueNumber_), error))
            queueRoad_ = QueueRoad::Native;
        else
            queueRoad_ = QueueRoad::Xtables;
    }
    {
        std::lock_guard<std::recursive_mutex> objects(ObjectsMutex());
        adapters.Clear();
        for (const Adapter& adapter : listed) adapters.Add(adapter);
        initialized_ = true;
    }
    // Started last, because the handler uses the filter, the road and the adapter list set above.
    // The first lambda holds its own copy of the list, as it runs after this function may have
    // returned.
    watcher_->Start([this, listed] { ReportInitialAdapters(listed); }, [this] { AdaptersChanged(); });
    return 0;
}

void Core::ReportInitialAdapters(const std::vector<Adapter>& listed) {
    // Runs on the adapter thread before its first wait, so reported_ needs no lock. Each adapter
    // is reported with a null old side, meaning it appeared, and adapterChanged follows once for
    // the whole list.
    reported_ = listed;
    for (const Adapter& adapter : reported_)
        if (callbacks_.adapterDiff) callbacks_.adapterDiff(context_, nullptr, &adapter);
    if (callbacks_.adapterChanged) callbacks_.adapterChanged(context_);
}

// Refreshes the public list, reapplies the table if its input changed, then reports differences
// against reported_. If listing fails, all three stay as they were and the next change compares
// with the older list.
void Core::AdaptersChanged() {
    std::vector<Adapter> listed;
    try {
        listed = AdapterWatcher::List();
    } catch (const std::exception& error) {
        SetFailure(error.what());
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> objects(ObjectsMutex());
        adapters.Clear();
        for (const Adapter& adapter : listed) adapters.Add(adapter);
    }
    {
        std::lock_guard<std::mutex> apply(applyMutex_);
        if (tablePresent_) {
            const CompiledTable compiled = CompileTable(applied_, listed, table_);
            // applied_ is passed itself, not a copy, because Apply recognises a re-apply by its
            // address. A failure is recorded by Apply, and the next change tries again because the
            // inputs still differ.
            if (compiled.commands != appliedCommands_) Apply(applied_, listed, compiled);
        }
    }
    {
        std::lock_guard<std::mutex> lock(seamMutex_);
        ++counts_.adapterChanges;
    }
    seamChanged_.notify_all();

    // Both maps point into the vectors, so reported_ may be replaced only after the last report.
    // With indexes {1, 2} before and {2, 3} after, 1 is reported as gone, 2 only if its contents
    // differ, and then 3 as new.
    std::map<int32_t, const Adapter*> before;
    std::map<int32_t, const Adapter*> after;
    for (const Adapter& adapter : reported_) before[adapter.index] = &adapter;
    for (const Adapter& adapter : listed) after[adapter.index] = &adapter;
    const auto report = [this](const Adapter* old, const Adapter* now) {
        if (callbacks_.adapterDiff) callbacks_.adapterDiff(context_, old, now);
        if (callbacks_.adapterChanged) callbacks_.adapterChanged(context_);
    };
    for (const auto& entry : before) {
        const auto found = after.find(entry.first);
        if (found == after.end())
            report(entry.second, nullptr);
        else if (*found->second != *entry.second)
            report(entry.second, found->second);
    }
    for (const auto& entry : after)
        if (!before.count(entry.first)) report(nullptr, entry.second);
    reported_ = std::move(listed);
}

bool Core::Apply(const CoreState& applying, const std::vector<Adapter>& listed) {
    return Apply(applying, listed, CompileTable(applying, listed, table_));
}

// An empty command text means the compiler refused the state; that returns before anything in the
// kernel or in the bookkeeping changes.
bool Core::Apply(const CoreState& applying, const std::vector<Adapter>& listed, const CompiledTable& compiled) {
    if (compiled.commands.empty()) {
        SetFailure(compiled.refusal);
        return false;
    }
    if (!filtering_) {
        SetFailure(notFilteringReason_);
        return true;
    }
    std::string error;
    // Cleared before the kernel is touched and set again only at the end, so a failure in between
    // leaves it empty and the next adapter change compiles to something different and reapplies.
    appliedCommands_.clear();
    if (!applying.settings.enabled) {
        if (!packetFilter_->Run(RemoveTableCommands(table_), error)) {
            SetFailure(error);
            return false;
        }
        tablePresent_ = false;
    } else {
        const bool queue = NeedsQueue(applying);
        // Checked before the table is replaced, so a state that needs a missing queue leaves the
        // present table in force.
        if (queue && !queue_) {
            SetFailure("the packet queue is not available: " + queueFailure_);
            return false;
        }
        // The native rule goes in with the table, in one transaction: the table is never without it.
        const bool native = queue && queueRoad_ == QueueRoad::Native;
        std::string commands = compiled.commands;
        if (native)
            commands += NativeQueueRuleCommands(table_, QueueChainInbound, queueNumber_) +
                        NativeQueueRuleCommands(table_, QueueChainOutbound, queueNumber_);
        if (!packetFilter_->Run(commands, error)) {
            SetFailure(error);
            return false;
        }
        tablePresent_ = true;
        {
            std::lock_guard<std::mutex> lock(seamMutex_);
            ++counts_.tables;
        }
        seamChanged_.notify_all();
        if (queue) {
            // The same rules applied again for the adapters' sake keep their matcher, and with it what monitoring
            // recorded since the update; a new matcher takes over what its kept deny rules' paths named.
            bool again = &applying == &applied_ && matcherIsApplied_;
            if (again) {
                std::lock_guard<std::mutex> lock(matcherMutex_);
                again = matcher_ != nullptr;
            }
            if (!again) {
                std::shared_ptr<const Matcher> previous;
                {
                    std::lock_guard<std::mutex> lock(matcherMutex_);
                    previous = matcher_;
                }
                // The real paths are read, and what the kept deny rules learned is taken over, before the queue
                // thread is held up for the swap.
                std::string ignored;
                auto matcher = std::make_shared<const Matcher>(CompileRules(applying, ignored), applying.settings, true,
                                                               previous.get());
                std::lock_guard<std::mutex> lock(matcherMutex_);
                // Matcher and remembered executables change under one lock, because the
                // executables are keyed by rule numbers that mean something only for the matcher
                // they came from.
                matcher_ = std::move(matcher);
                matchedExecutables_.clear();
                matcherIsApplied_ = &applying == &applied_;
            }
            BetweenTableAndQueueRule();
            if (!native && (!InsertQueueRule(table_, QueueChainInbound, queueNumber_, error) ||
                            !InsertQueueRule(table_, QueueChainOutbound, queueNumber_, error))) {
                // The table that was in force before comes back.
                if (&applying != &applied_) Apply(applied_, listed);
                // Set after the inner Apply, which clears the failure text when it succeeds.
                SetFailure(error);
                return false;
            }
        } else {
            std::lock_guard<std::mutex> lock(matcherMutex_);
            // With no matcher, Decide lets through whatever still arrives from the queue.
            matcher_.reset();
        }
    }
    if (applying.settings.enabled) appliedCommands_ = compiled.commands;
    SetFailure(std::string());
    return true;
}

void Core::BetweenTableAndQueueRule() {
    std::function<void()> between;
    {
        std::lock_guard<std::mutex> lock(seamMutex_);
        between = betweenForTesting_;
    }
    // Called on a copy with seamMutex_ released, so the function may itself call CountsForTesting,
    // which takes that mutex.
    if (between) between();
}

Core::AppliesForTesting Core::CountsForTesting() {
    std::lock_guard<std::mutex> lock(seamMutex_);
    return counts_;
}

bool Core::WaitForCountsForTesting(const std::function<bool(const AppliesForTesting&)>& done,
                                   std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(seamMutex_);
    // The condition is tested before waiting, so counts already reached return at once. It runs
    // with seamMutex_ held and must not call back into anything that takes it.
    return seamChanged_.wait_for(lock, time, [&] { return done(counts_); });
}

void Core::SetBetweenTableAndQueueRuleForTesting(std::function<void()> between) {
    std::lock_guard<std::mutex> lock(seamMutex_);
    betweenForTesting_ = std::move(between);
}

void Core::ReleaseQueueForTesting() {
    // Declared outside the block so that the queue is destroyed after applyMutex_ is released, as
    // in the destructor.
    std::unique_ptr<PacketQueue> queue;
    {
        std::lock_guard<std::mutex> apply(applyMutex_);
        queue = std::move(queue_);
    }
}

bool Core::QueueBoundForTesting() {
    std::lock_guard<std::mutex> apply(applyMutex_);
    return queue_ != nullptr;
}

namespace {

std::mutex forcedRoadMutex;
// Shared by the whole process and read at Initialize, so a change does not move a core that has
// already chosen.
std::optional<QueueRoad> forcedRoad;  // forcedRoadMutex

}  // namespace

std::optional<QueueRoad> Core::ForcedQueueRoad() {
    std::lock_guard<std::mutex> lock(forcedRoadMutex);
    return forcedRoad;
}

void Core::ForceQueueRoadForTesting(std::optional<QueueRoad> road) {
    std::lock_guard<std::mutex> lock(forcedRoadMutex);
    forcedRoad = road;
}

QueueRoad Core::QueueRoadForTesting() {
    std::lock_guard<std::mutex> apply(applyMutex_);
    return queueRoad_;
}

void Core::SetClockForTesting(std::function<Clock::time_point()> clock) {
    std::lock_guard<std::mutex> lock(reportsMutex_);
    clock_ = std::move(clock);
}

bool Core::DecideForTesting(const QueuedPacket& packet, const std::optional<NetfilterSupport::Owner>& owner) {
    return DecideFor(packet, owner);
}

std::size_t Core::ReportedProgramsForTesting() {
    std::lock_guard<std::mutex> lock(reportsMutex_);
    return lastReports_.size();
}

bool Core::Decide(const QueuedPacket& packet) {
    // Only TCP and UDP have sockets to find; other traffic is matched as a program with an empty path.
    const bool withSocket = packet.flow.protocol == IPPROTO_TCP || packet.flow.protocol == IPPROTO_UDP;
    {
        std::lock_guard<std::mutex> lock(matcherMutex_);
        // Spares the owner lookup when there is nothing to match. DecideFor looks again, since an
        // update may swap or drop the matcher meanwhile.
        if (!matcher_) return true;
    }
    return DecideFor(packet, withSocket ? owners_.Find(packet.flow) : std::optional<NetfilterSupport::Owner>());
}

bool Core::DecideFor(const QueuedPacket& packet, const std::optional<NetfilterSupport::Owner>& owner) {
    std::shared_ptr<const Matcher> matcher;
    {
        std::lock_guard<std::mutex> lock(matcherMutex_);
        // The shared pointer keeps this matcher alive through the decision even if an update
        // replaces it.
        matcher = matcher_;
    }
    if (!matcher) return true;
    const RunningProgram program = owner ? ProgramOf(owner->pid, owner->program) : RunningProgram();
    Matcher::Decision decision = matcher->Decide(packet, program);
    if (decision.namesProgram && decision.action != FW_ACTION_DENY && matcher->MonitorsProcessChanges()) {
        // A program whose file was replaced, changed or removed since its rule was made is another program now:
        // it is asked about again. A deny rule never lets a program go that way.
        std::lock_guard<std::mutex> lock(matcherMutex_);
        std::optional<ExecutableIdentity> expected = matcher->CompiledExecutable(decision.rule);
        if (!expected) {
            const auto known = matchedExecutables_.find(decision.rule);
            if (known != matchedExecutables_.end()) expected = known->second;
        }
        // Without a known executable the match does not count. If a rule has no compiled identity,
        // the first program it matches is remembered; a later one at the same rule with another
        // identity gets the unmatched decision.
        if (!program.executable || (expected && *expected != *program.executable))
            decision = matcher->Unmatched();
        else if (!expected && matcher_ == matcher)
            matchedExecutables_[decision.rule] = *program.executable;
    }
    if (decision.action == FW_ACTION_REPORT) Report(packet, owner ? program.path : std::string(), owner);
    return decision.action != FW_ACTION_DENY;
}

void Core::Report(const QueuedPacket& packet, const std::string& program,
                  const std::optional<NetfilterSupport::Owner>& owner) {
    {
        std::lock_guard<std::mutex> lock(reportsMutex_);
        const Clock::time_point now = clock_();
        const auto key = std::make_pair(program, packet.inbound);
        const auto last = lastReports_.find(key);
        // Reported at 0 s, a program is silent at 9 s and reported again at 10 s. A suppressed
        // connection does not move the time, so steady traffic still gets its reports.
        if (last != lastReports_.end() && now - last->second < ReportInterval) return;
        if (last == lastReports_.end() && lastReports_.size() >= ReportedProgramsLimit) {
            auto oldest = lastReports_.end();
            for (auto entry = lastReports_.begin(); entry != lastReports_.end();) {
                if (now - entry->second >= ReportInterval) {
                    entry = lastReports_.erase(entry);
                    continue;
                }
                if (oldest == lastReports_.end() || entry->second < oldest->second) oldest = entry;
                ++entry;
            }
            // Still full means nothing had expired, so every entry was kept and oldest points to
            // one of them. Path and direction form the key, so one program can take two entries.
            if (lastReports_.size() >= ReportedProgramsLimit) lastReports_.erase(oldest);
        }
        lastReports_[key] = now;
    }
    FwTrafficInfo traffic;
    traffic.direction = packet.inbound ? FW_DIRECTION_INBOUND : FW_DIRECTION_OUTBOUND;
    traffic.ipVersion = packet.flow.local.family == AF_INET ? FW_IP_VERSION_4 : FW_IP_VERSION_6;
    traffic.protocol = static_cast<uint32_t>(packet.flow.protocol);
    traffic.localAddress = IpOf(packet.flow.local);
    traffic.localPort = packet.flow.local.port;
    traffic.remoteAddress = IpOf(packet.flow.remote);
    traffic.remotePort = packet.flow.remote.port;
    traffic.programPath = StringHelper::ToUtf16(StringHelper::ToWide(program));
    traffic.pid = owner ? owner->pid : 0;
    traffic.interfaceIndex = packet.interfaceIndex;
    // No lock of the engine is held here, as for every callback.
    if (callbacks_.unmatchedTraffic) callbacks_.unmatchedTraffic(context_, &traffic);
}

int32_t Core::Update() {
    CoreState applying;
    std::vector<Adapter> listed;
    {
        std::lock_guard<std::recursive_mutex> objects(ObjectsMutex());
        if (!initialized_) return FW_ERROR_CORE_NOT_INITIALIZED;
        applying = state;
        for (const Adapter* adapter : adapters.Elements()) listed.push_back(*adapter);
    }
    // Taken after the objects mutex is released. The failure path below takes them in the order
    // apply, then objects, and holding both the other way round here could deadlock.
    std::lock_guard<std::mutex> apply(applyMutex_);
    if (!Apply(applying, listed)) {
        // The core keeps what it applied last, so that the next update works and the caller's store and the
        // core do not drift apart.
        std::lock_guard<std::recursive_mutex> objects(ObjectsMutex());
        state = applied_;
        return FW_ERROR_INTERNAL_ERROR;
    }
    // Replaced only after success, since Apply falls back to the old applied_ when the queue rules
    // cannot be inserted.
    applied_ = std::move(applying);
    // The matcher Apply made, if any, is the applied state's now.
    matcherIsApplied_ = true;
    return 0;
}

}  // namespace Firewall
