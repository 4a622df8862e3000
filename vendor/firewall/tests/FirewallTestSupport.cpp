/*
 * Ties the firewall engine's C interface to what the tests read and wait on. A TestCore creates a
 * core and passes the address of its CallbackJournal as the callback context, so the adapter and
 * traffic callbacks cast that pointer back and record what they were told as text. One mutex
 * guards the journal's entries, last traffic and hooks, since the engine writes them while a test
 * thread reads. The remaining helpers build sized structures and hand filled rules and profiles to
 * the core's lists under the matching lock.
 */
#include "FirewallTestSupport.h"

#include "Objects.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace FirewallTests {

std::vector<std::string> CallbackJournal::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

// The predicate is checked once before any waiting, so entries recorded earlier count. It runs
// with mutex_ held and must look at the vector it is given: calling a journal method from it would
// lock the same mutex twice.
bool CallbackJournal::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                              int milliseconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done(entries_); });
}

void CallbackJournal::Add(const std::string& entry) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    // Notified after the inner block has released the mutex, so a woken waiter can take it at
    // once.
    changed_.notify_all();
}

void CallbackJournal::OnDifference(std::function<void(const void* old, const void* now)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    onDifference_ = std::move(hook);
}

// Returns a copy, so the callback runs the hook with the mutex free and the hook may itself use
// the journal.
std::function<void(const void* old, const void* now)> CallbackJournal::DifferenceHook() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onDifference_;
}

void CallbackJournal::OnUnmatched(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    onUnmatched_ = std::move(hook);
}

std::function<void()> CallbackJournal::UnmatchedHook() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onUnmatched_;
}

void CallbackJournal::SetLastTraffic(const TrafficRecord& traffic) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastTraffic_ = traffic;
}

TrafficRecord CallbackJournal::LastTraffic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastTraffic_;
}

// Asks for the length first, then for the text. The length counts the closing NUL: for "abc" it is
// 4, the buffer gets four characters and the last resize leaves three.
std::string AdapterName(const void* adapter) {
    int32_t length = 0;
    // The length query answers 0 even when it works, so the length is what shows that there is a
    // name.
    if (FwIAdapter_getName(adapter, nullptr, &length) != 0 || length <= 0) return "?";
    std::string name(static_cast<std::size_t>(length), '\0');
    if (!FwIAdapter_getName(adapter, &name[0], &length)) return "?";
    name.resize(static_cast<std::size_t>(length - 1));
    return name;
}

namespace {

void AdapterChanged(void* context) { static_cast<CallbackJournal*>(context)->Add("adapters"); }

void AdapterDifference(void* context, const void* old, const void* now) {
    auto* journal = static_cast<CallbackJournal*>(context);
    // The hook runs before the entry is added, so a test that has seen the entry knows that the
    // hook has returned.
    if (const auto hook = journal->DifferenceHook()) hook(old, now);
    if (!old)
        journal->Add("created " + AdapterName(now));
    else if (!now)
        journal->Add("removed " + AdapterName(old));
    else
        journal->Add("changed " + AdapterName(old) + " " + AdapterName(now));
}

void Unmatched(void* context, const void* traffic) {
    const auto* info = static_cast<const FwTrafficInfo*>(traffic);
    TrafficRecord record;
    // Copied during the callback, one char for each UTF-16 unit, which leaves an ASCII path
    // unchanged.
    record.path.assign(info->programPath.begin(), info->programPath.end());
    record.direction = info->direction;
    record.protocol = FwITrafficInfo_getProtocol(traffic);
    record.localPort = info->localPort;
    record.remotePort = info->remotePort;
    auto* journal = static_cast<CallbackJournal*>(context);
    if (const auto hook = journal->UnmatchedHook()) hook();
    // Checked after the hook, so a test can count callbacks through the hook while the journal
    // stays the same size.
    if (!journal->recordUnmatched) return;
    // Stored before the entry is added: a test woken by "unmatched" then finds this traffic, not
    // the previous one.
    journal->SetLastTraffic(record);
    journal->Add("unmatched");
}
int32_t Zero(void*) { return 0; }
void Nothing(void*) {}

}  // namespace

TestCore::TestCore(bool initialize) {
    _FwCallbacks2 callbacks{};
    callbacks.size = sizeof(callbacks);
    callbacks.adapterChanged = AdapterChanged;
    callbacks.adapterDiff = AdapterDifference;
    callbacks.unmatchedTraffic = Unmatched;
    callbacks.zero = Zero;
    callbacks.nothing1 = callbacks.nothing2 = callbacks.nothing3 = Nothing;
    if (!FwCreate2(&callbacks, u"Corvane tests", &journal_, &core_))
        throw std::runtime_error("FwCreate2 failed: " + std::to_string(FwGetLastError()));
    if (initialize && !FwCore_Initialize(core_)) {
        // Read before Destroy, whose engine call could replace the last error. Destroy is called
        // by hand because a constructor that throws never reaches its destructor.
        const int32_t error = FwGetLastError();
        Destroy();
        throw std::runtime_error("FwCore_Initialize failed: " + std::to_string(error));
    }
}

TestCore::~TestCore() { Destroy(); }

// Clearing the handle makes a second call do nothing, so a test may destroy the core early and let
// the destructor run later. The journal outlives the core in both cases and can still be read.
void TestCore::Destroy() {
    if (core_) FwCore_Destroy(core_);
    core_ = nullptr;
}

std::string TestCore::LastErrorMessage() const {
    int32_t length = 0;
    FwGetLastErrorMessage(core_, nullptr, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    if (!FwGetLastErrorMessage(core_, &text[0], &length)) return "?";
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

// The rule is filled before the lock is taken, so `fill` never runs under it. The list keeps its
// own copy, which is why the rule made here is destroyed at the end.
void TestCore::AddRule(const std::function<void(void* rule)>& fill) {
    void* rule = FwCore_CreateRule(core_, nullptr);
    fill(rule);
    FwCore_LockRules(core_);
    FwIContainer_FwIRule_Add(FwCore_getRuleList(core_), rule);
    FwCore_UnlockRules(core_);
    FwIRule_Destroy(rule);
}

void TestCore::AddProfile(const std::string& adapter, const std::function<void(void* profile)>& fill) {
    void* profile = FwCore_CreateProfile(core_, nullptr);
    // Set before `fill` runs, so `fill` sees a named profile and may still change the name.
    FwIProfile_setAdapterName(profile, adapter.c_str());
    fill(profile);
    FwCore_LockProfiles(core_);
    FwIContainer_FwIProfile_Add(FwCore_getProfileList(core_), profile);
    FwCore_UnlockProfiles(core_);
    FwIProfile_Destroy(profile);
}

// Tries IPv4 first, then IPv6, and throws when the text is neither. IPv4 is stored in its mapped
// sixteen-byte form and the prefix is kept as given, so it counts over 128 bits: one IPv4 host is
// 128, not 32.
_FwNetwork Network(const char* address, uint32_t prefixLength) {
    _FwNetwork network{};
    network.size = sizeof(network);
    network.ip.size = sizeof(network.ip);
    in_addr ipv4{};
    if (::inet_pton(AF_INET, address, &ipv4) == 1)
        FwMakeIpv4(&network.ip, ipv4.s_addr);
    else if (::inet_pton(AF_INET6, address, network.ip.address) != 1)
        throw std::invalid_argument(address);
    network.prefixLength = prefixLength;
    return network;
}

// A single port is a range whose ends are equal, as in Ports(3, 3).
_FwPortRange Ports(uint16_t first, uint16_t last) {
    _FwPortRange range{};
    range.size = sizeof(range);
    range.first = first;
    range.last = last;
    return range;
}

_FwZone Zone(const char* address, uint32_t prefixLength, _FwAction action) {
    _FwZone zone{};
    zone.size = sizeof(zone);
    zone.network = Network(address, prefixLength);
    zone.action = action;
    return zone;
}

}  // namespace FirewallTests
