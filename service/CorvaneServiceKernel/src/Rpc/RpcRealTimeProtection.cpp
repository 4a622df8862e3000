#include "Rpc/RpcRealTimeProtection.h"

#include "InstalledComponents.h"
#include "Modules.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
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

// A module signal handler that sends each raised value on as one callback to every program.
template <class Value, class Send>
auto Forward(RpcRealTimeProtection& object, Send send) {
    return Detail::Relay(object, [send](RpcRealTimeProtection& self, Value value) {
        self.EmitSignalIf([&send, value](Client& client) { send(client, value); });
    });
}

// Whether a program's user may be told of a detection in `file`: other users' files are nobody else's business.
auto MaySee(const boost::filesystem::path& file) {
    return [&file](const Detail::Viewer& viewer) { return viewer.MaySeePath(file.string()); };
}

// A detection's handler: the file's path as its text, the inner object as it is, to the programs whose user may see
// the file.
template <class Send>
auto ForwardThreat(RpcRealTimeProtection& object, Send send) {
    return Detail::Relay(
        object, [send](RpcRealTimeProtection& self, const boost::filesystem::path& file, const std::wstring& inner) {
            const std::wstring path = PathText(file);
            self.EmitSignalTo(MaySee(file), [&send, &path, &inner](Client& client) { send(client, path, inner); });
        });
}

}  // namespace

RpcRealTimeProtection::RpcRealTimeProtection() = default;

RpcRealTimeProtection::~RpcRealTimeProtection() = default;

boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> RpcRealTimeProtection::Director() const {
    return modules ? modules->RealTimeProtection() : nullptr;
}

boost::intrusive_ptr<CorvaneRealTimeProtection::IOptions> RpcRealTimeProtection::Options() const {
    const boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> director = Director();
    return director ? director->Options() : nullptr;
}

void RpcRealTimeProtection::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    // Worked out for each program at its send: the answer is whether the module exists at that moment.
    EmitSignalIf([this](Client& client) { client.Initialized(RCF::Oneway, !!Director()); });
}

void RpcRealTimeProtection::AttachSignals() {
    const boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneRealTimeProtection::ISignals> signals = director->Signals();
    if (!signals) return;
    enabled_ = signals->Enabled(Forward<bool>(*this, [](Client& c, bool v) { c.Enabled(RCF::Oneway, v); }));
    scanNetworkFiles_ =
        signals->ScanNetworkFiles(Forward<bool>(*this, [](Client& c, bool v) { c.ScanNetworkFiles(RCF::Oneway, v); }));
    threatQuarantined_ =
        signals->ThreatQuarantined(ForwardThreat(*this, [](Client& c, const std::wstring& p, const std::wstring& i) {
            c.ThreatQuarantined(RCF::Oneway, p, i);
        }));
    threatDisinfected_ =
        signals->ThreatDisinfected(ForwardThreat(*this, [](Client& c, const std::wstring& p, const std::wstring& i) {
            c.ThreatDisinfected(RCF::Oneway, p, i);
        }));
    threatDeleted_ = signals->ThreatDeleted(ForwardThreat(
        *this, [](Client& c, const std::wstring& p, const std::wstring& i) { c.ThreatDeleted(RCF::Oneway, p, i); }));
    scanFailed_ =
        signals->ScanFailed(Detail::Relay(*this, [](RpcRealTimeProtection& self, ScanActionValue action,
                                                    const boost::filesystem::path& file, const std::wstring& inner) {
            const std::wstring path = PathText(file);
            self.EmitSignalTo(MaySee(file), [action, &path, &inner](Client& client) {
                client.ScanFailed(RCF::Oneway, action, path, inner);
            });
        }));
    // A detection the module could not clean concerns its owner, whatever its name leads to now (a name from another
    // mount namespace, one whose file moved): it goes to the owner's programs and the administrators' as a failed
    // action.
    detectionNotCleaned_ = signals->DetectionNotCleaned(
        Detail::Relay(*this, [](RpcRealTimeProtection& self, ScanActionValue action,
                                const boost::filesystem::path& file, const std::wstring& inner, std::uint32_t owner) {
            const std::wstring path = PathText(file);
            self.EmitSignalTo(
                [owner](const Detail::Viewer& viewer) { return viewer.MaySeeOwn(owner); },
                [action, &path, &inner](Client& client) { client.ScanFailed(RCF::Oneway, action, path, inner); });
        }));
    scanArchivedFiles_ = signals->ScanArchivedFiles(
        Forward<bool>(*this, [](Client& c, bool v) { c.ScanArchivedFiles(RCF::Oneway, v); }));
    scanEmails_ = signals->ScanEmails(Forward<bool>(*this, [](Client& c, bool v) { c.ScanEmails(RCF::Oneway, v); }));
    deepScan_ = signals->DeepScan(Forward<bool>(*this, [](Client& c, bool v) { c.DeepScan(RCF::Oneway, v); }));
    smartScan_ = signals->SmartScan(Forward<bool>(*this, [](Client& c, bool v) { c.SmartScan(RCF::Oneway, v); }));
    scanBootSectors_ =
        signals->ScanBootSectors(Forward<bool>(*this, [](Client& c, bool v) { c.ScanBootSectors(RCF::Oneway, v); }));
    scanActionChanged_ = signals->ScanActionChanged(
        Forward<ScanActionValue>(*this, [](Client& c, ScanActionValue v) { c.ScanActionChanged(RCF::Oneway, v); }));
    fileSizeLimit_ =
        signals->FileSizeLimit(Forward<bool>(*this, [](Client& c, bool v) { c.FileSizeLimit(RCF::Oneway, v); }));
    maxFileSize_ = signals->MaxFileSize(
        Forward<std::uint64_t>(*this, [](Client& c, std::uint64_t v) { c.MaxFileSize(RCF::Oneway, v); }));
}

bool RpcRealTimeProtection::Installed() { return IsRealTimeProtectionInstalled(); }

bool RpcRealTimeProtection::Initialized() { return !!Director(); }

bool RpcRealTimeProtection::Enabled() {
    const auto options = Options();
    return options && options->Enabled();
}

bool RpcRealTimeProtection::ScanNetworkFiles() {
    const auto options = Options();
    return options && options->ScanNetworkFiles();
}

bool RpcRealTimeProtection::FileSizeLimitEnabled() {
    const auto options = Options();
    return options && options->FileSizeLimitEnabled();
}

std::uint64_t RpcRealTimeProtection::MaxFileSize() {
    const auto options = Options();
    return options ? options->MaxFileSize() : 0;
}

CorvaneAntiMalwareEngine::ScanAction::Enum RpcRealTimeProtection::ScanAction() {
    const auto director = Director();
    return director ? director->ScanAction() : CorvaneAntiMalwareEngine::ScanAction::Disinfect;
}

bool RpcRealTimeProtection::ScanArchivedFiles() {
    const auto director = Director();
    return director && director->ScanArchivedFiles();
}

bool RpcRealTimeProtection::ScanEmails() {
    const auto director = Director();
    return director && director->ScanEmails();
}

bool RpcRealTimeProtection::DeepScan() {
    const auto director = Director();
    return director && director->DeepScan();
}

bool RpcRealTimeProtection::SmartScan() {
    const auto director = Director();
    return director && director->SmartScan();
}

bool RpcRealTimeProtection::ScanBootSectors() {
    const auto director = Director();
    return director && director->ScanBootSectors();
}

void RpcRealTimeProtection::Enable(bool enable) { Detail::Required(Options(), "real-time protection")->Enable(enable); }

void RpcRealTimeProtection::ScanNetworkFiles(bool scan) {
    Detail::Required(Options(), "real-time protection")->ScanNetworkFiles(scan);
}

// Only moving into the quarantine and deleting take a detected file away with this engine: with any other action
// (disinfection included, which the engine cannot do) a detection stays where it is, refused at every open, and only
// an administrator may choose that.
bool RpcRealTimeProtection::LeavesDetections(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    using Action = CorvaneAntiMalwareEngine::ScanAction;
    return action != Action::QuarMove && action != Action::Delete;
}

void RpcRealTimeProtection::ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    Detail::Required(Director(), "real-time protection")->ScanAction(action);
}

void RpcRealTimeProtection::ScanArchivedFiles(bool scan) {
    Detail::Required(Director(), "real-time protection")->ScanArchivedFiles(scan);
}

void RpcRealTimeProtection::ScanEmails(bool scan) {
    Detail::Required(Director(), "real-time protection")->ScanEmails(scan);
}

void RpcRealTimeProtection::DeepScan(bool scan) {
    Detail::Required(Director(), "real-time protection")->DeepScan(scan);
}

void RpcRealTimeProtection::SmartScan(bool scan) {
    Detail::Required(Director(), "real-time protection")->SmartScan(scan);
}

void RpcRealTimeProtection::ScanBootSectors(bool scan) {
    Detail::Required(Director(), "real-time protection")->ScanBootSectors(scan);
}

// A size limit leaves larger files unscanned.
void RpcRealTimeProtection::EnableFileSizeLimit(bool enable) {
    Detail::Required(Options(), "real-time protection")->EnableFileSizeLimit(enable);
}

bool RpcRealTimeProtection::SetsLimit(std::uint64_t size) { return size != 0; }

void RpcRealTimeProtection::MaxFileSize(std::uint64_t size) {
    Detail::Required(Options(), "real-time protection")->MaxFileSize(size);
}

}  // namespace CorvaneServiceKernel
