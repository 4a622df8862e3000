/*
 * Lets tests drive the firewall server object without a firewall and read back what it did. The
 * server obtains an object from one of the New methods, fills it through its setters and hands it
 * back to the director, which journals it as one line of text. There are two journals: one for the
 * director's operations and one, shared by all the objects, for field writes, so order is kept
 * within each but not between them. The director casts what it is handed to the fake classes, so
 * only objects of these classes may be passed in. Signals are emitted by the test itself, as no
 * operation raises one.
 */
#pragma once

// A firewall module for the network protection server object: a director that records every operation with its
// arguments, and rule, network, port-range, process, zone, profile and adapter objects that keep what they are
// given and record every write, so that a test sees each field a conversion fills, in the order it fills them.

#include "CorvaneNetworkProtection/IDirector.h"
#include "DllHelper/DllObject.h"
#include "ScanningFakes.h"
#include "ScanningTestSupport.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ScanningTests {

namespace Firewall = CorvaneNetworkProtection;
typedef Firewall::Action::Enum FirewallAction;

// Shared ownership, because rules, networks and profiles can outlive the call that made them, and
// each keeps the journal alive for its own writes.
typedef std::shared_ptr<Journal> Writes;

class FakeFirewallNetwork : public Firewall::INetwork {
  public:
    explicit FakeFirewallNetwork(Writes writes) : writes_(std::move(writes)) {}
    std::string Address() override { return ip_; }
    // Journaled and kept as given. The text is not parsed, so a malformed address passes through
    // here unchanged.
    void Address(const std::string& ip) override {
        writes_->Add("Network.Ip " + ip);
        ip_ = ip;
    }

  private:
    const Writes writes_;
    std::string ip_;
};

// The two ends are independent: no order is enforced and neither is adjusted to the other, so a
// conversion that swaps them shows up as it is.
class FakeFirewallPortRange : public Firewall::IPortRange {
  public:
    explicit FakeFirewallPortRange(Writes writes) : writes_(std::move(writes)) {}
    std::uint32_t MinValue() override { return min_; }
    void MinValue(std::uint32_t value) override {
        writes_->Add("PortRange.MinValue " + std::to_string(value));
        min_ = value;
    }
    std::uint32_t MaxValue() override { return max_; }
    void MaxValue(std::uint32_t value) override {
        writes_->Add("PortRange.MaxValue " + std::to_string(value));
        max_ = value;
    }

  private:
    const Writes writes_;
    // An end that was never written reads 0, so an unfilled range appears as "0-0" in the texts.
    std::uint32_t min_ = 0;
    std::uint32_t max_ = 0;
};

class FakeFirewallProcess : public Firewall::IProcess {
  public:
    explicit FakeFirewallProcess(Writes writes) : writes_(std::move(writes)) {}
    std::wstring Path() override { return path_; }
    void Path(const std::wstring& path) override {
        // The wide path is turned into narrow text for the journal only. The getter returns the
        // path exactly as it was set.
        writes_->Add("Process.Path " + Shown(path));
        path_ = path;
    }

  private:
    const Writes writes_;
    std::wstring path_;
};

inline std::string Ips(const std::vector<boost::intrusive_ptr<Firewall::INetwork>>& networks) {
    std::string text;
    for (const auto& network : networks) text += (text.empty() ? "" : ",") + network->Address();
    return text;
}

// Each range is written as "min-max", a single port included: 80 to 90 and then 443 alone give
// "80-90,443-443". As above, null elements are not allowed.
inline std::string Ranges(const std::vector<boost::intrusive_ptr<Firewall::IPortRange>>& ranges) {
    std::string text;
    for (const auto& range : ranges)
        text += (text.empty() ? "" : ",") + std::to_string(range->MinValue()) + "-" + std::to_string(range->MaxValue());
    return text;
}

// The local network and the process are made with the rule and exist for as long as it does. They
// have no setter: a caller fetches them and writes into them. The remote networks and the port
// lists are replaced whole.
class FakeFirewallRule : public Firewall::IRule {
  public:
    explicit FakeFirewallRule(const Writes& writes)
        : writes_(writes),
          local_(DllHelper::Create<FakeFirewallNetwork>(writes)),
          process_(DllHelper::Create<FakeFirewallProcess>(writes)) {}
    FirewallAction Action() override { return action_; }
    void Action(FirewallAction action) override {
        writes_->Add("Rule.Action " + std::to_string(action));
        action_ = action;
    }
    std::uint32_t Protocol() override { return protocol_; }
    void Protocol(std::uint32_t protocol) override {
        writes_->Add("Rule.Protocol " + std::to_string(protocol));
        protocol_ = protocol;
    }
    Firewall::IpVersion::Enum IpVersion() override { return version_; }
    void IpVersion(Firewall::IpVersion::Enum version) override {
        writes_->Add("Rule.IpVersion " + std::to_string(version));
        version_ = version;
    }
    Firewall::Direction::Enum Direction() override { return direction_; }
    void Direction(Firewall::Direction::Enum direction) override {
        writes_->Add("Rule.Direction " + std::to_string(direction));
        direction_ = direction;
    }
    // Hands out the rule's own object, so a write through it changes the rule at once and is
    // journaled as "Network.Ip", not as a "Rule." line.
    boost::intrusive_ptr<Firewall::INetwork> LocalNetwork() override { return local_; }
    std::vector<boost::intrusive_ptr<Firewall::INetwork>> RemoteNetworks() override { return remote_; }
    // The journal line holds the addresses as they are at this moment. The rule keeps pointers to
    // the same networks, so an address written later still changes the rule but not the line. The
    // port setters below work the same way.
    void RemoteNetworks(const std::vector<boost::intrusive_ptr<Firewall::INetwork>>& networks) override {
        writes_->Add("Rule.RemoteNetworks " + Ips(networks));
        remote_ = networks;
    }
    std::vector<boost::intrusive_ptr<Firewall::IPortRange>> LocalPorts() override { return localPorts_; }
    void LocalPorts(const std::vector<boost::intrusive_ptr<Firewall::IPortRange>>& ports) override {
        writes_->Add("Rule.LocalPorts " + Ranges(ports));
        localPorts_ = ports;
    }
    std::vector<boost::intrusive_ptr<Firewall::IPortRange>> RemotePorts() override { return remotePorts_; }
    void RemotePorts(const std::vector<boost::intrusive_ptr<Firewall::IPortRange>>& ports) override {
        writes_->Add("Rule.RemotePorts " + Ranges(ports));
        remotePorts_ = ports;
    }
    boost::intrusive_ptr<Firewall::IProcess> Process() override { return process_; }

    // Every field, for the director's journal.
    std::string Text() {
        return std::to_string(action_) + " " + std::to_string(protocol_) + " " + std::to_string(version_) + " " +
               std::to_string(direction_) + " local " + local_->Address() + " remote " + Ips(remote_) + " ports " +
               Ranges(localPorts_) + " to " + Ranges(remotePorts_) + " for " + Shown(process_->Path());
    }

  private:
    const Writes writes_;
    // Value-initialised, so an action that a conversion never sets reads as 0 and not as a random
    // number. The version and the direction start the same way.
    FirewallAction action_{};
    std::uint32_t protocol_ = 0;
    Firewall::IpVersion::Enum version_{};
    Firewall::Direction::Enum direction_{};
    // The pointer is const but the network is not: its address can be written, while the object
    // cannot be swapped for another.
    const boost::intrusive_ptr<Firewall::INetwork> local_;
    std::vector<boost::intrusive_ptr<Firewall::INetwork>> remote_;
    std::vector<boost::intrusive_ptr<Firewall::IPortRange>> localPorts_;
    std::vector<boost::intrusive_ptr<Firewall::IPortRange>> remotePorts_;
    const boost::intrusive_ptr<Firewall::IProcess> process_;
};

class FakeFirewallZone : public Firewall::IZone {
  public:
    // As in a rule, the network exists from the start and is filled through Network(), so a zone's
    // address is journaled as a "Network.Ip" line.
    explicit FakeFirewallZone(const Writes& writes)
        : writes_(writes), network_(DllHelper::Create<FakeFirewallNetwork>(writes)) {}
    boost::intrusive_ptr<Firewall::INetwork> Network() override { return network_; }
    FirewallAction Action() override { return action_; }
    void Action(FirewallAction action) override {
        writes_->Add("Zone.Action " + std::to_string(action));
        action_ = action;
    }

  private:
    const Writes writes_;
    const boost::intrusive_ptr<Firewall::INetwork> network_;
    FirewallAction action_{};
};

class FakeFirewallProfile : public Firewall::IProfile {
  public:
    // The adapter name is fixed here and has no setter. The director finds stored profiles by it.
    FakeFirewallProfile(const Writes& writes, std::string adapterName)
        : writes_(writes), adapterName_(std::move(adapterName)) {}
    void Zones(const std::vector<boost::intrusive_ptr<Firewall::IZone>>& zones) override {
        // Every zone has to be complete by now if the line is to show it, since address and action
        // are read when the list is set.
        writes_->Add("Profile.Zones " + ZoneText(zones));
        zones_ = zones;
    }
    void Stealth(Firewall::Stealth::Enum stealth) override {
        writes_->Add("Profile.Stealth " + std::to_string(stealth));
        stealth_ = stealth;
    }
    std::string AdapterName() override { return adapterName_; }
    std::uint32_t Flags() override { return flags_; }
    void Flags(std::uint32_t flags) override {
        writes_->Add("Profile.Flags " + std::to_string(flags));
        flags_ = flags;
    }
    Firewall::Stealth::Enum Stealth() override { return stealth_; }
    // Only makes the zone. It is not in the profile until the caller passes it back in a list to
    // Zones.
    boost::intrusive_ptr<Firewall::IZone> NewZone() override {
        writes_->Add("Profile.CreateZone");
        return DllHelper::Create<FakeFirewallZone>(writes_);
    }
    std::vector<boost::intrusive_ptr<Firewall::IZone>> Zones() override { return zones_; }

    // Name, flags, stealth and zones in that order. Without zones the text ends in a space, which
    // expected texts have to include.
    std::string Text() {
        return adapterName_ + " " + std::to_string(flags_) + " " + std::to_string(stealth_) + " " + ZoneText(zones_);
    }

  private:
    static std::string ZoneText(const std::vector<boost::intrusive_ptr<Firewall::IZone>>& zones) {
        std::string text;
        for (const auto& zone : zones)
            text += (text.empty() ? "" : ",") + zone->Network()->Address() + ":" + std::to_string(zone->Action());
        return text;
    }

    const Writes writes_;
    const std::string adapterName_;
    // As the module makes a new profile.
    std::uint32_t flags_ = 1;
    Firewall::Stealth::Enum stealth_ = Firewall::Stealth::Disabled;
    std::vector<boost::intrusive_ptr<Firewall::IZone>> zones_;
};

// Read-only and without a journal, since the interface only reads adapters.
class FakeFirewallAdapter : public Firewall::IAdapter {
  public:
    FakeFirewallAdapter(std::string name, std::wstring friendlyName, std::wstring description)
        : name_(std::move(name)), friendlyName_(std::move(friendlyName)), description_(std::move(description)) {}
    std::string Name() override { return name_; }
    std::wstring FriendlyName() override { return friendlyName_; }
    std::wstring Description() override { return description_; }

  private:
    const std::string name_;
    const std::wstring friendlyName_;
    const std::wstring description_;
};

// The connect methods serve the server object, while the public signals below them let a test emit
// directly. Boost runs the connected handlers inside the emitting call, on the test's own thread.
class FakeFirewallSignals : public Firewall::ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& h) override { return enabled.connect(h); }
    boost::signals2::connection DefaultActionChanged(const boost::function<void(FirewallAction)>& h) override {
        return defaultActionChanged.connect(h);
    }
    boost::signals2::connection MonitorProcessChangesEnabled(const boost::function<void(bool)>& h) override {
        return monitorProcessChanges.connect(h);
    }
    boost::signals2::connection IscEnabled(const boost::function<void(bool)>& h) override { return isc.connect(h); }
    boost::signals2::connection BlockPortScansEnabled(const boost::function<void(bool)>& h) override {
        return blockPortScans.connect(h);
    }
    boost::signals2::connection AdapterChanged(const boost::function<void()>& h) override {
        return adapterChanged.connect(h);
    }
    boost::signals2::connection ProfileChanged(const boost::function<void(const std::string&)>& h) override {
        return profileChanged.connect(h);
    }
    boost::signals2::connection RulesChanged(const boost::function<void()>& h) override {
        return rulesChanged.connect(h);
    }
    boost::signals2::connection PendingVerdictRuleAvailable(const boost::function<void()>& h) override {
        return pendingVerdictRuleAvailable.connect(h);
    }

    // Four separate signals that share a signature. A connect method tied to the wrong one would
    // still compile, so pair each with its method by name.
    boost::signals2::signal<void(bool)> enabled, monitorProcessChanges, isc, blockPortScans;
    boost::signals2::signal<void(FirewallAction)> defaultActionChanged;
    boost::signals2::signal<void()> adapterChanged, rulesChanged, pendingVerdictRuleAvailable;
    boost::signals2::signal<void(const std::string&)> profileChanged;
};

// Records each operation in `journal` (the objects' writes go to `writes`) and answers the readers with values no
// default has. Rules and profiles handed to it are kept as they came, and listed back.
class FakeFirewall : public Firewall::IDirector {
  public:
    FakeFirewall() : signals(DllHelper::Create<FakeFirewallSignals>()) {}

    boost::intrusive_ptr<Firewall::ISignals> Signals() override { return signals; }
    // The switches only journal. The matching getters return constants, so Enabled() still answers
    // true after Enable(false).
    void Enable(bool v) override { journal.Add("Enable " + std::to_string(v)); }
    void DefaultAction(FirewallAction v) override { journal.Add("DefaultAction " + std::to_string(v)); }
    void EnableMonitorProcessChanges(bool v) override {
        journal.Add("EnableMonitorProcessChanges " + std::to_string(v));
    }
    void EnableIsc(bool v) override { journal.Add("EnableIsc " + std::to_string(v)); }
    void EnableBlockPortScans(bool v) override { journal.Add("EnableBlockPortScans " + std::to_string(v)); }
    // The range asked for is journaled but not applied: all stored rules are appended, whatever
    // first and limit say, and what the caller already had in the vector stays.
    void QueryRules(std::int32_t first, std::int32_t limit,
                    std::vector<boost::intrusive_ptr<Firewall::IRule>>& rules) override {
        journal.Add("QueryRules " + std::to_string(first) + " " + std::to_string(limit));
        std::lock_guard<std::mutex> lock(mutex_);
        rules.insert(rules.end(), rules_.begin(), rules_.end());
    }
    // Records the index only. The stored rules keep their number and order, so QueryRules still
    // lists the rule.
    void RemoveRule(std::int32_t index) override { journal.Add("RemoveRule " + std::to_string(index)); }
    // Appends the same two adapters at each call. The first has a non-ASCII letter in its
    // description, and the second has three empty texts.
    void QueryAdapters(std::int32_t first, std::int32_t limit,
                       std::vector<boost::intrusive_ptr<Firewall::IAdapter>>& adapters) override {
        journal.Add("QueryAdapters " + std::to_string(first) + " " + std::to_string(limit));
        adapters.push_back(DllHelper::Create<FakeFirewallAdapter>("eth0", L"Wired", L"Intel \u00e9 card"));
        adapters.push_back(DllHelper::Create<FakeFirewallAdapter>("", L"", L""));
    }
    // A lookup: the first stored profile with this adapter name is returned as the very object
    // that was stored, so writes to it persist.
    boost::intrusive_ptr<Firewall::IProfile> Profile(const std::string& adapterName) override {
        journal.Add("Profile " + adapterName);
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& profile : profiles_)
            if (profile->AdapterName() == adapterName) return profile;
        // An unknown adapter gets a fresh profile with the starting values. It is not kept, so two
        // lookups give two separate objects until one is stored.
        return DllHelper::Create<FakeFirewallProfile>(writes, adapterName);
    }
    void Profile(const boost::intrusive_ptr<Firewall::IProfile>& profile) override {
        // A static cast with no check, so the profile must have come from this director or be a
        // FakeFirewallProfile made by the test.
        const auto fake = boost::static_pointer_cast<FakeFirewallProfile>(profile);
        // "(store)" tells this line from that of a lookup, which has the same method name. The
        // text is taken before the profile is kept, so it shows the state at the moment of
        // storing.
        journal.Add("Profile (store) " + fake->Text());
        std::lock_guard<std::mutex> lock(mutex_);
        // Appended and never replaced. With two profiles of one name a lookup finds the earlier
        // one.
        profiles_.push_back(fake);
    }
    bool Enabled() override { return true; }
    // A constant that DefaultAction(v) does not change. A test sees what was set in the journal,
    // not here.
    FirewallAction DefaultAction() override { return Firewall::Action::Report; }
    bool EnabledMonitorProcessChanges() override { return true; }
    bool EnabledIsc() override { return true; }
    bool EnabledBlockPortScans() override { return true; }
    // Goes to `journal`, as NewRule does, while NewNetwork, NewPortRange and a profile's NewZone
    // go to `writes`. A test has to look for each creation in the right one.
    boost::intrusive_ptr<Firewall::IProfile> NewProfile(const std::string& adapterName) override {
        journal.Add("CreateProfile " + adapterName);
        return DllHelper::Create<FakeFirewallProfile>(writes, adapterName);
    }
    boost::intrusive_ptr<Firewall::IRule> NewRule() override {
        journal.Add("CreateRule");
        return DllHelper::Create<FakeFirewallRule>(writes);
    }
    // The rule must be complete when it is added, because its text is journaled now. The pointer
    // is kept, and QueryRules returns this same object.
    void AddRule(const boost::intrusive_ptr<Firewall::IRule>& rule) override {
        const auto fake = boost::static_pointer_cast<FakeFirewallRule>(rule);
        journal.Add("AddRule " + fake->Text());
        std::lock_guard<std::mutex> lock(mutex_);
        rules_.push_back(fake);
    }
    // The oldest pending path, left waiting; none when the test queued none.
    bool GetPendingRule(std::wstring& path) override {
        journal.Add("GetPendingRule");
        std::lock_guard<std::mutex> lock(mutex_);
        // `path` is left untouched when nothing is waiting, so the caller must look at the result
        // before using it.
        if (pending_.empty()) return false;
        // Copied, not taken out: repeated calls give the same path until SetPendingRuleAction
        // answers it.
        path = pending_.front();
        return true;
    }
    // Answers one waiting path. `allow` is only journaled, and a path that is not waiting changes
    // nothing but the journal.
    void SetPendingRuleAction(const std::wstring& path, bool allow) override {
        journal.Add("SetPendingRuleAction " + Shown(path) + " " + std::to_string(allow));
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto waiting = pending_.begin(); waiting != pending_.end(); ++waiting) {
            if (*waiting == path) {
                // Erasing invalidates the iterator, so the loop has to end here. A path queued
                // twice therefore needs two answers.
                pending_.erase(waiting);
                break;
            }
        }
    }
    // Journals the index and the new text only. The rule stored at that index stays as it was.
    void EditRule(std::int32_t index, const boost::intrusive_ptr<Firewall::IRule>& rule) override {
        journal.Add("EditRule " + std::to_string(index) + " " +
                    boost::static_pointer_cast<FakeFirewallRule>(rule)->Text());
    }
    // Written to `writes`, so the creation stands directly before the "Network.Ip" line of the
    // address filled into it.
    boost::intrusive_ptr<Firewall::INetwork> NewNetwork() override {
        writes->Add("CreateNetwork");
        return DllHelper::Create<FakeFirewallNetwork>(writes);
    }
    boost::intrusive_ptr<Firewall::IPortRange> NewPortRange() override {
        writes->Add("CreatePortRange");
        return DllHelper::Create<FakeFirewallPortRange>(writes);
    }

    // The refusal check journals the object it was asked about; it answers what `refuse` makes of its text.
    std::wstring RuleRefusal(const boost::intrusive_ptr<Firewall::IRule>& rule) override {
        // The text is built once, so the journal line and the refusal function see exactly the
        // same string.
        const std::string text = boost::static_pointer_cast<FakeFirewallRule>(rule)->Text();
        journal.Add("RuleRefusal " + text);
        return Refused(text);
    }
    std::wstring ProfileRefusal(const boost::intrusive_ptr<Firewall::IProfile>& profile) override {
        const std::string text = boost::static_pointer_cast<FakeFirewallProfile>(profile)->Text();
        journal.Add("ProfileRefusal " + text);
        return Refused(text);
    }
    // Sets or replaces the function used by both refusal checks. It gets a rule's or a profile's
    // text and can decide by its content. The lock allows the change while the server is asking on
    // another thread.
    void Refuse(std::function<std::wstring(const std::string&)> refuse) {
        std::lock_guard<std::mutex> lock(mutex_);
        refuse_ = std::move(refuse);
    }

    // Only queues the path. A test that wants the programs to hear of it has to emit
    // pendingVerdictRuleAvailable itself.
    void QueuePending(const std::wstring& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(path);
    }

    // Operations on the director go here and field writes of the objects to the next member. Both
    // are public so that tests can wait on them and compare them.
    Journal journal;
    const Writes writes = std::make_shared<Journal>();
    const boost::intrusive_ptr<FakeFirewallSignals> signals;

  private:
    std::wstring Refused(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The function runs with mutex_ held, and a std::mutex cannot be locked twice by one
        // thread, so it must not call back into the director's methods that lock it, such as
        // QueryRules or QueuePending. With no function set the answer is an empty string.
        return refuse_ ? refuse_(text) : std::wstring();
    }

    // Guards the four members below, which the test's thread and the server's threads may both
    // touch. Text() and the journal calls are made before it is taken.
    std::mutex mutex_;
    std::function<std::wstring(const std::string&)> refuse_;
    std::vector<boost::intrusive_ptr<FakeFirewallRule>> rules_;
    std::vector<boost::intrusive_ptr<FakeFirewallProfile>> profiles_;
    std::vector<std::wstring> pending_;
};

}  // namespace ScanningTests
