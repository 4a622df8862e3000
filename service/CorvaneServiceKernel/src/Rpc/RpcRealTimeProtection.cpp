#include "Rpc/RpcRealTimeProtection.h"

#include "InstalledComponents.h"
#include "Modules.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>;

namespace {

typedef RcfClient<IRpcRealTimeProtectionSignal> Client;
typedef CorvaneAntiMalwareEngine::ScanAction::Enum ScanActionValue;

// File names are bytes; the lossless conversion lets a name that is not valid UTF-8 reach the programs whole.
std::wstring PathText(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

// Whether a program's user may be told of a detection in `file`: other users' files are nobody else's business.
auto MaySee(const boost::filesystem::path& file) {
    return [&file](const Detail::Viewer& viewer) { return viewer.MaySeePath(file.string()); };
}

// A detection's handler: the file's path as its text, the inner object as it is, to the programs whose user may see
// the file.
template <class Callback, class Send>
auto ForwardThreat(RpcRealTimeProtection& object, Send send) {
    return Detail::Relay(
        object, [send](RpcRealTimeProtection& self, const boost::filesystem::path& file, const std::wstring& inner) {
            const std::wstring path = PathText(file);
            self.Emit<Callback>(MaySee(file), [&send, &path, &inner](Client& client) { send(client, path, inner); });
        });
}

}  // namespace

RpcRealTimeProtection::RpcRealTimeProtection() = default;

RpcRealTimeProtection::~RpcRealTimeProtection() = default;

boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> RpcRealTimeProtection::Director() const {
    return modules ? modules->RealTimeProtection() : nullptr;
}

void RpcRealTimeProtection::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    // Worked out for each program at its send: the answer is whether the module exists at that moment.
    Emit<IRpcRealTimeProtectionSignal::Method::Initialized>(
        [this](Client& client) { client.Initialized(RCF::Oneway, !!Director()); });
}

void RpcRealTimeProtection::AttachSignals() {
    const boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneRealTimeProtection::ISignals> signals = director->Signals();
    if (!signals) return;
    // Each setting's change, with its new value, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<CorvaneRealTimeProtection::Setting::All>(*this, *signals, settingChanges_);
    threatQuarantined_ = signals->ThreatQuarantined(ForwardThreat<Signal::Method::ThreatQuarantined>(
        *this,
        [](Client& c, const std::wstring& p, const std::wstring& i) { c.ThreatQuarantined(RCF::Oneway, p, i); }));
    threatDisinfected_ = signals->ThreatDisinfected(ForwardThreat<Signal::Method::ThreatDisinfected>(
        *this,
        [](Client& c, const std::wstring& p, const std::wstring& i) { c.ThreatDisinfected(RCF::Oneway, p, i); }));
    threatDeleted_ = signals->ThreatDeleted(ForwardThreat<Signal::Method::ThreatDeleted>(
        *this, [](Client& c, const std::wstring& p, const std::wstring& i) { c.ThreatDeleted(RCF::Oneway, p, i); }));
    scanFailed_ =
        signals->ScanFailed(Detail::Relay(*this, [](RpcRealTimeProtection& self, ScanActionValue action,
                                                    const boost::filesystem::path& file, const std::wstring& inner) {
            const std::wstring path = PathText(file);
            self.Emit<IRpcRealTimeProtectionSignal::Method::ScanFailed>(
                MaySee(file),
                [action, &path, &inner](Client& client) { client.ScanFailed(RCF::Oneway, action, path, inner); });
        }));
    // A detection the module could not clean concerns its owner, whatever its name leads to now (a name from another
    // mount namespace, one whose file moved): it goes to the owner's programs and the administrators' as a failed
    // action.
    detectionNotCleaned_ = signals->DetectionNotCleaned(
        Detail::Relay(*this, [](RpcRealTimeProtection& self, ScanActionValue action,
                                const boost::filesystem::path& file, const std::wstring& inner, std::uint32_t owner) {
            const std::wstring path = PathText(file);
            self.Emit<IRpcRealTimeProtectionSignal::Method::ScanFailed>(
                [owner](const Detail::Viewer& viewer) { return viewer.MaySeeOwn(owner); },
                [action, &path, &inner](Client& client) { client.ScanFailed(RCF::Oneway, action, path, inner); });
        }));
}

bool RpcRealTimeProtection::Installed() { return IsRealTimeProtectionInstalled(); }

bool RpcRealTimeProtection::Initialized() { return !!Director(); }

// Only moving into the quarantine and deleting take a detected file away with this engine: with any other action
// (disinfection included, which the engine cannot do) a detection stays where it is, refused at every open, and only
// an administrator may choose that.
bool RpcRealTimeProtection::LeavesDetections(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    using Action = CorvaneAntiMalwareEngine::ScanAction;
    return action != Action::QuarMove && action != Action::Delete;
}

// A size limit leaves larger files unscanned.
bool RpcRealTimeProtection::SetsLimit(std::uint64_t size) { return size != 0; }

}  // namespace CorvaneServiceKernel
