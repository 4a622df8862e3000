#pragma once

#include "AdapterWatcher.h"
#include "Matcher.h"
#include "NetfilterSupport/OwnerLookup.h"
#include "Objects.h"
#include "PacketFilter.h"
#include "PacketQueue.h"
#include "QueueRule.h"
#include "TableCompiler.h"
#include "TimeHelper/Clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Firewall {

// The one mutex that guards every object of the library (cores, their lists and everything in them, and the
// caller's own objects) while an entry point reads or changes it. It is held only for the length of one such
// access and never while waiting for anything else, so it cannot take part in a deadlock. The four locks of the
// core are the caller's: they serialise the caller's operations, and the library never waits for one of them
// itself (FwCore_Update runs under whichever of them its caller holds).
std::recursive_mutex& ObjectsMutex();

// The firewall core: settings, adapters, profiles and rules, and the packet-filter table they are applied as.
//
// Threads: Initialize starts the adapter thread (AdapterWatcher); the destructor joins it. Every callback runs on
// that thread with none of the four locks, nor the objects mutex, held. The apply mutex serialises the table's
// changes between FwCore_Update and the adapter thread, which reapplies the last applied state when an adapter
// change changes the table it compiles to (an adapter matched by its index needs its new index; a profile's
// adapter that appears needs its lines), and only then: every re-apply on the xtables road holds new connections
// back for a moment, and link and address messages come all the time on a real host.
class Core {
  public:
    Core(const _FwCallbacks2& callbacks, std::u16string productName, void* context, std::string table);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // 0, or the FW_ERROR_* code.
    int32_t Initialize();
    int32_t Update();

    std::recursive_mutex settingsLock;
    std::recursive_mutex adaptersLock;
    std::recursive_mutex profilesLock;
    std::recursive_mutex rulesLock;

    // Guarded by ObjectsMutex().
    CoreState state;
    AdapterContainer adapters;

    // The last failure's text, or why the packet filter is left alone.
    std::string LastFailure() const;
    const std::string& Table() const { return table_; }

    typedef std::chrono::steady_clock Clock;
    // A program is reported at most once per direction in this time.
    static constexpr std::chrono::seconds ReportInterval{10};
    // How many programs the report times are kept for: beyond it, expired times go first, then the oldest. A user
    // who names a new program for every connection gets reports as often as connections, not a growing table.
    static constexpr std::size_t ReportedProgramsLimit = 1024;

    // Unbinds the queue as a crashed engine would leave it: the table stays, and its queue rule lets traffic pass.
    void ReleaseQueueForTesting();
    bool QueueBoundForTesting();
    void SetClockForTesting(std::function<Clock::time_point()> clock);
    // The queue road cores made from now on take instead of trying the native one; nothing: try it.
    static void ForceQueueRoadForTesting(std::optional<QueueRoad> road);
    // The road this core took at Initialize.
    QueueRoad QueueRoadForTesting();
    // The queue thread's decision for a connection whose owner the test names (no owner lookup).
    bool DecideForTesting(const QueuedPacket& packet, const std::optional<NetfilterSupport::Owner>& owner);
    std::size_t ReportedProgramsForTesting();

    // What the engine did with its table, for tests that wait on it rather than on callbacks.
    struct AppliesForTesting {
        std::size_t tables = 0;          // tables put in place since the core was made
        std::size_t adapterChanges = 0;  // adapter changes handled, whether or not they needed a new table
    };
    AppliesForTesting CountsForTesting();
    // Waits until `done` holds for the counts; false after the time.
    bool WaitForCountsForTesting(const std::function<bool(const AppliesForTesting&)>& done,
                                 std::chrono::milliseconds time);
    // Runs on the applying thread each time a new table is in place and its queue rules are not yet (on the
    // native road, once the one transaction is done), with the apply mutex held: a test may block in it to hold
    // the re-apply there. Nothing: no hold.
    void SetBetweenTableAndQueueRuleForTesting(std::function<void()> between);

  private:
    void ReportInitialAdapters(const std::vector<Adapter>& listed);
    void AdaptersChanged();
    // Applies the state with the adapters (the apply mutex held); false with the failure recorded.
    bool Apply(const CoreState& applying, const std::vector<Adapter>& listed);
    bool Apply(const CoreState& applying, const std::vector<Adapter>& listed, const CompiledTable& compiled);
    void BetweenTableAndQueueRule();
    void SetFailure(const std::string& text);
    static std::optional<QueueRoad> ForcedQueueRoad();
    // The queue thread's decision for a new connection: true lets it through.
    bool Decide(const QueuedPacket& packet);
    bool DecideFor(const QueuedPacket& packet, const std::optional<NetfilterSupport::Owner>& owner);
    // `program` is the path the owner started from (empty when unknown).
    void Report(const QueuedPacket& packet, const std::string& program,
                const std::optional<NetfilterSupport::Owner>& owner);

    const _FwCallbacks2 callbacks_;
    const std::u16string productName_;
    void* const context_;
    const std::string table_;
    bool filtering_ = false;
    std::string notFilteringReason_;

    bool initialized_ = false;       // ObjectsMutex()
    std::vector<Adapter> reported_;  // the adapter thread's own

    mutable std::mutex failureMutex_;
    std::string lastFailure_;

    std::mutex applyMutex_;
    std::unique_ptr<PacketFilter> packetFilter_;  // applyMutex_
    CoreState applied_;                           // applyMutex_
    bool tablePresent_ = false;                   // applyMutex_
    // The input of the table in place, compiled from applied_; empty when none is, or when the last apply
    // failed part-way. An adapter change whose table compiles to the same input changes nothing in the kernel.
    std::string appliedCommands_;  // applyMutex_
    // Whether matcher_ was made from applied_ (not from a state being tried), so applying it again may keep it.
    bool matcherIsApplied_ = false;  // applyMutex_

    std::unique_ptr<AdapterWatcher> watcher_;

    // The queue road: bound at Initialize when the packet filter may be changed. The queue thread reads the
    // matcher (swapped by updates under matcherMutex_) and keeps the report times under reportsMutex_.
    uint16_t queueNumber_ = 4242;
    // Chosen once at Initialize: the native statement when the kernel takes it in the engine's table.
    QueueRoad queueRoad_ = QueueRoad::Xtables;  // applyMutex_
    std::string queueFailure_;
    std::unique_ptr<PacketQueue> queue_;  // applyMutex_ (set at Initialize, released at destruction)
    std::mutex matcherMutex_;
    std::shared_ptr<const Matcher> matcher_;  // matcherMutex_
    // For "monitor process changes": the executable each allow or report rule naming a program stands for. It is
    // the file its path named when the rules were compiled; for a rule whose file did not exist then, the first
    // executable it matched. Cleared with every new matcher, so the rules' next update takes the files as they
    // are. At most one entry per rule.
    std::map<std::size_t, ExecutableIdentity> matchedExecutables_;  // matcherMutex_
    NetfilterSupport::OwnerLookup owners_;
    std::mutex reportsMutex_;
    std::function<Clock::time_point()> clock_ = [] { return TimeHelper::Clock::System()->Steady(); };  // reportsMutex_
    std::map<std::pair<std::string, bool>, Clock::time_point> lastReports_;                            // reportsMutex_

    std::mutex seamMutex_;
    std::condition_variable seamChanged_;
    AppliesForTesting counts_;                 // seamMutex_
    std::function<void()> betweenForTesting_;  // seamMutex_
};

}  // namespace Firewall
