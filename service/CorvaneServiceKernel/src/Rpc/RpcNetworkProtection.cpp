#include "Rpc/RpcNetworkProtection.h"

#include "CorvaneCommon/ComponentId.h"
#include "Logger/Log.h"
#include "Modules.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"
#include "StringHelper/StringHelper.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcNetworkProtectionImplData>;

namespace {

namespace Firewall = CorvaneNetworkProtection;
typedef RcfClient<IRpcNetworkProtectionSignal> Client;

// The module always gives the objects a conversion asks it for; a missing one is its fault, and the call (or the
// queued change) fails instead of passing a record on with a field left out.
template <class Object>
boost::intrusive_ptr<Object> Given(boost::intrusive_ptr<Object> object, const char* what) {
    if (!object) throw std::runtime_error(std::string("the network protection module gave no ") + what);
    return object;
}

// A module signal handler that sends its arguments on, as they came, as one callback to every program.
template <class Callback, class... Values, class Send>
auto Forward(RpcNetworkProtection& object, Send send) {
    return Detail::Relay(object, [send](RpcNetworkProtection& self, const Values&... values) {
        self.Emit<Callback>([&send, &values...](Client& client) { send(client, values...); });
    });
}

std::vector<boost::intrusive_ptr<Firewall::IPortRange>> PortObjects(Firewall::IDirector& director,
                                                                    const std::vector<PortRange>& ranges) {
    std::vector<boost::intrusive_ptr<Firewall::IPortRange>> objects;
    for (const PortRange& range : ranges) {
        const auto object = Given(director.NewPortRange(), "port range");
        object->MinValue(range.MinValue);
        object->MaxValue(range.MaxValue);
        objects.push_back(object);
    }
    return objects;
}

std::vector<PortRange> PortRecords(const std::vector<boost::intrusive_ptr<Firewall::IPortRange>>& objects) {
    std::vector<PortRange> ranges;
    for (const auto& object : objects) {
        PortRange range;
        range.MinValue = Given(object, "port range")->MinValue();
        range.MaxValue = object->MaxValue();
        ranges.push_back(range);
    }
    return ranges;
}

// Fills a fresh rule object field by field, in the record's order.
void FillRule(Firewall::IDirector& director, const Rule& record, Firewall::IRule& rule) {
    rule.Action(record.Action);
    rule.Protocol(record.Protocol);
    rule.IpVersion(record.IpVersion);
    rule.Direction(record.Direction);
    Given(rule.LocalNetwork(), "local network")->Address(record.LocalNetwork.Ip);
    std::vector<boost::intrusive_ptr<Firewall::INetwork>> networks;
    for (const Network& network : record.RemoteNetworks) {
        const auto object = Given(director.NewNetwork(), "network");
        object->Address(network.Ip);
        networks.push_back(object);
    }
    rule.RemoteNetworks(networks);
    rule.LocalPorts(PortObjects(director, record.LocalPorts));
    rule.RemotePorts(PortObjects(director, record.RemotePorts));
    Given(rule.Process(), "process")->Path(record.Process.Path);
}

Rule RuleRecord(Firewall::IRule& rule) {
    Rule record;
    record.Action = rule.Action();
    record.Protocol = rule.Protocol();
    record.IpVersion = rule.IpVersion();
    record.Direction = rule.Direction();
    record.LocalNetwork.Ip = Given(rule.LocalNetwork(), "local network")->Address();
    for (const auto& object : rule.RemoteNetworks()) {
        Network network;
        network.Ip = Given(object, "network")->Address();
        record.RemoteNetworks.push_back(network);
    }
    record.LocalPorts = PortRecords(rule.LocalPorts());
    record.RemotePorts = PortRecords(rule.RemotePorts());
    record.Process.Path = Given(rule.Process(), "process")->Path();
    return record;
}

// The profile object was made for the record's adapter, so the name is not copied again.
void FillProfile(const Profile& record, Firewall::IProfile& profile) {
    profile.Flags(record.Flags);
    profile.Stealth(record.Stealth);
    std::vector<boost::intrusive_ptr<Firewall::IZone>> zones;
    for (const Zone& zone : record.Zones) {
        const auto object = Given(profile.NewZone(), "zone");
        Given(object->Network(), "zone network")->Address(zone.Network.Ip);
        object->Action(zone.Action);
        zones.push_back(object);
    }
    profile.Zones(zones);
}

// Overwrites the first three fields and appends the zones behind those the record carries.
void CopyProfile(Firewall::IProfile& profile, Profile& record) {
    record.AdapterName = profile.AdapterName();
    record.Flags = profile.Flags();
    record.Stealth = profile.Stealth();
    for (const auto& object : profile.Zones()) {
        Zone zone;
        zone.Network.Ip = Given(Given(object, "zone")->Network(), "zone network")->Address();
        zone.Action = object->Action();
        record.Zones.push_back(zone);
    }
}

// A change the firewall cannot take is refused to its caller (remote error 38, the reason as its text) before it
// is queued: queued, it would be dropped in the module after the call had answered success.
void RefuseWhatTheFirewallCannotTake(const char* function, const std::wstring& reason) {
    if (reason.empty()) return;
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelInfo, L"Change refused: " << reason);
    throw RCF::Exception(RCF::RcfError_UserException, StringHelper::ToNarrow(reason));
}

// The rule object of the record. None without the module.
boost::intrusive_ptr<Firewall::IRule> RuleObject(Firewall::IDirector* director, const Rule& rule) {
    if (!director) return nullptr;
    const auto object = Given(director->NewRule(), "rule");
    FillRule(*director, rule, *object);
    return object;
}

// Refuses the record (38) when the module would not take it.
void CheckRuleFor(Firewall::IDirector* director, const Rule& rule, const char* function) {
    if (const auto object = RuleObject(director, rule))
        RefuseWhatTheFirewallCannotTake(function, director->RuleRefusal(object));
}

}  // namespace

RpcNetworkProtection::RpcNetworkProtection() = default;

RpcNetworkProtection::~RpcNetworkProtection() = default;

boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> RpcNetworkProtection::Director() const {
    return modules ? modules->NetworkProtection() : nullptr;
}

void RpcNetworkProtection::AttachSignals() {
    const boost::intrusive_ptr<Firewall::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<Firewall::ISignals> signals = director->Signals();
    if (!signals) return;
    // Each setting's change, with its new value, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<Firewall::Setting::All>(*this, *signals, settingChanges_);
    adapterChanged_ = signals->AdapterChanged(
        Forward<Signal::Method::AdapterChanged>(*this, [](Client& c) { c.AdapterChanged(RCF::Oneway); }));
    profileChanged_ = signals->ProfileChanged(Forward<Signal::Method::ProfileChanged, std::string>(
        *this, [](Client& c, const std::string& adapter) { c.ProfileChanged(RCF::Oneway, adapter); }));
    rulesChanged_ = signals->RulesChanged(
        Forward<Signal::Method::RulesChanged>(*this, [](Client& c) { c.RulesChanged(RCF::Oneway); }));
    pendingVerdictRuleAvailable_ =
        signals->PendingVerdictRuleAvailable(Forward<Signal::Method::PendingVerdictRuleAvailable>(
            *this, [](Client& c) { c.PendingVerdictRuleAvailable(RCF::Oneway); }));
}

bool RpcNetworkProtection::Installed() {
    return !!MsiHelper::Product::FindByName(
        CorvaneUpdaterKernel::ComponentId::ToString(CorvaneUpdaterKernel::ComponentId::FirewallEngine));
}

bool RpcNetworkProtection::Initialized() { return !!Director(); }

void RpcNetworkProtection::QueryAdapters(std::int32_t first, std::int32_t limit, std::vector<Adapter>& adapters) {
    const auto director = Director();
    if (!director) return;
    std::vector<boost::intrusive_ptr<Firewall::IAdapter>> objects;
    director->QueryAdapters(first, limit, objects);
    for (const auto& object : objects) {
        Adapter adapter;
        adapter.Name = Given(object, "adapter")->Name();
        adapter.FriendlyName = object->FriendlyName();
        adapter.Description = object->Description();
        adapters.push_back(adapter);
    }
}

void RpcNetworkProtection::GetProfile(const std::string& adapterName, Profile& profile) {
    const auto director = Director();
    if (!director) return;
    CopyProfile(*Given(director->Profile(adapterName), "profile"), profile);
}

// A rule names the program it is for: a caller who is no administrator is shown the rule, but not the path of a
// program it could not read (an empty path), as the other lists show only what their reader could see.
void RpcNetworkProtection::QueryRules(std::int32_t first, std::int32_t limit, std::vector<Rule>& rules) {
    const auto director = Director();
    if (!director) return;
    std::vector<boost::intrusive_ptr<Firewall::IRule>> objects;
    director->QueryRules(first, limit, objects);
    const Detail::Viewer viewer = Detail::CurrentViewer();
    for (const auto& object : objects) {
        rules.push_back(RuleRecord(*Given(object, "rule")));
        Process& process = rules.back().Process;
        if (!process.Path.empty() && !viewer.MaySeePath(StringHelper::ToNarrow(process.Path))) process.Path.clear();
    }
}

// The question waits for an administrator's answer; its program is named only to who could read it.
bool RpcNetworkProtection::GetPendingRule(std::wstring& path) {
    const auto director = Director();
    std::wstring pending;
    if (!director || !director->GetPendingRule(pending)) return false;
    if (!Detail::CurrentViewer().MaySeePath(StringHelper::ToNarrow(pending))) return false;
    path = pending;
    return true;
}

boost::intrusive_ptr<Firewall::IProfile> RpcNetworkProtection::ProfileObject(const Profile& profile) const {
    const auto director = Director();
    if (!director) return nullptr;
    const auto object = Given(director->NewProfile(profile.AdapterName), "profile");
    FillProfile(profile, *object);
    return object;
}

// Without the module the change is refused at once, as it could never be made.
void RpcNetworkProtection::CheckProfile(const Profile& profile) {
    Detail::Required(Director(), "network protection");
    if (const auto object = ProfileObject(profile))
        RefuseWhatTheFirewallCannotTake("CorvaneServiceKernel::RpcNetworkProtection::SetProfile",
                                        Director()->ProfileRefusal(object));
}

void RpcNetworkProtection::SetProfile(const Profile& profile) {
    const auto director = Detail::Required(Director(), "network protection");
    director->Profile(Detail::Required(ProfileObject(profile), "network protection"));
}

void RpcNetworkProtection::CheckRule(const Rule& rule) {
    Detail::Required(Director(), "network protection");
    CheckRuleFor(Director().get(), rule, "CorvaneServiceKernel::RpcNetworkProtection::AddRule");
}

void RpcNetworkProtection::CheckEditedRule(std::int32_t, const Rule& rule) {
    Detail::Required(Director(), "network protection");
    CheckRuleFor(Director().get(), rule, "CorvaneServiceKernel::RpcNetworkProtection::EditRule");
}

// The record was checked when the change was asked for; the object is made again from it here.
void RpcNetworkProtection::AddRule(const Rule& rule) {
    const auto director = Detail::Required(Director(), "network protection");
    director->AddRule(Detail::Required(RuleObject(director.get(), rule), "network protection"));
}

// The answer to a pending-rule question stores a rule, so it is kept to administrators as AddRule is.
void RpcNetworkProtection::SetPendingRuleAction(const std::wstring& path, bool allow) {
    Detail::Required(Director(), "network protection")->SetPendingRuleAction(path, allow);
}

void RpcNetworkProtection::EditRule(std::int32_t index, const Rule& rule) {
    const auto director = Detail::Required(Director(), "network protection");
    director->EditRule(index, Detail::Required(RuleObject(director.get(), rule), "network protection"));
}

void RpcNetworkProtection::RemoveRule(std::int32_t index) {
    Detail::Required(Director(), "network protection")->RemoveRule(index);
}

}  // namespace CorvaneServiceKernel
