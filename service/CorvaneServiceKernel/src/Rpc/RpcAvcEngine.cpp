#include "Rpc/RpcAvcEngine.h"

#include "InstalledComponents.h"
#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcAvcEngineImplData>;

namespace {

typedef RcfClient<IRpcAvcEngineSignal> AvcEngineClient;

// The programs whose user may be shown the file (administrators always).
auto MayBeShown(const boost::filesystem::path& file) {
    return [&file](const Detail::Viewer& viewer) { return viewer.MaySeePath(file.string()); };
}

}  // namespace

RpcAvcEngine::RpcAvcEngine() = default;

RpcAvcEngine::~RpcAvcEngine() = default;

boost::intrusive_ptr<CorvaneAvcEngine::IDirector> RpcAvcEngine::Director() const {
    return modules ? modules->AvcEngine() : nullptr;
}

void RpcAvcEngine::AttachSignals() {
    const boost::intrusive_ptr<CorvaneAvcEngine::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneAvcEngine::ISignals> signals = director->Signals();
    if (!signals) return;
    // The switch's change, with its new state, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<CorvaneAvcEngine::Setting::All>(*this, *signals, settingChanges_);
    // Both name a program's file: they reach a program only when its user may be shown that file, as real-time
    // protection's detections do (the process may be another user's). The leading process id of the alert is the
    // module's own business; the programs get the rest.
    exploitAlert_ = signals->ExploitAlert(Detail::Relay(
        *this, [](RpcAvcEngine& self, std::uint32_t, const boost::filesystem::path& image, const std::wstring& exploit,
                  const boost::filesystem::path& exploited, const boost::filesystem::path& blamed, bool isExploited,
                  bool isVulnerable, CorvaneAvcEngine::ExploitAction::Enum action) {
            // File names are bytes; the lossless conversion lets a name that is not valid UTF-8 reach the
            // programs whole.
            const std::wstring imageText = StringHelper::ToWide(image.string());
            const std::wstring exploitedText = StringHelper::ToWide(exploited.string());
            const std::wstring blamedText = StringHelper::ToWide(blamed.string());
            self.Emit<IRpcAvcEngineSignal::Method::ExploitAlert>(MayBeShown(image), [&](AvcEngineClient& client) {
                client.ExploitAlert(RCF::Oneway, imageText, exploit, exploitedText, blamedText, isExploited,
                                    isVulnerable, action);
            });
        }));
    infectedProcessKilled_ = signals->InfectedProcessKilled(
        Detail::Relay(*this, [](RpcAvcEngine& self, std::uint32_t processId, const boost::filesystem::path& image) {
            const std::wstring imageText = StringHelper::ToWide(image.string());
            self.Emit<IRpcAvcEngineSignal::Method::InfectedProcessKilled>(
                MayBeShown(image), [processId, &imageText](AvcEngineClient& client) {
                    client.InfectedProcessKilled(RCF::Oneway, processId, imageText);
                });
        }));
}

void RpcAvcEngine::EmitInitialized() {
    Emit<IRpcAvcEngineSignal::Method::Initialized>(
        [this](AvcEngineClient& client) { client.Initialized(RCF::Oneway, !!Director()); });
}

bool RpcAvcEngine::Initialized() { return !!Director(); }

bool RpcAvcEngine::Installed() { return IsAvcEngineInstalled(); }

boost::intrusive_ptr<CorvaneAvcEngine::IOptions> RpcAvcEngine::Options() const {
    const auto director = Director();
    return director ? director->Options() : nullptr;
}

}  // namespace CorvaneServiceKernel
