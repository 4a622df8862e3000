#include "Rpc/RpcWebProtection.h"

#include "CorvaneCommon/ComponentId.h"
#include "Modules.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cwctype>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcWebProtectionImplData>;

namespace {

namespace Parental = CorvaneParentalControl;
typedef RcfClient<IRpcWebProtectionSignal> Client;
typedef boost::intrusive_ptr<Parental::IPreset> PresetObject;

// A module signal handler that sends its arguments on, as they came, as one callback to every program.
template <class Callback, class... Values, class Send>
auto Forward(RpcWebProtection& object, Send send) {
    return Detail::Relay(object, [send](RpcWebProtection& self, const Values&... values) {
        self.Emit<Callback>([&send, &values...](Client& client) { send(client, values...); });
    });
}

bool IsProductInstalled(CorvaneUpdaterKernel::ComponentId::Enum id) {
    return !!MsiHelper::Product::FindByName(CorvaneUpdaterKernel::ComponentId::ToString(id));
}

// The 100 categories as the record carries them: bit 99 first.
ParentalControlPreset Record(Parental::IPreset& preset) {
    ParentalControlPreset record;
    record.Name = preset.Name();
    record.Categories = preset.Categories().to_string();
    record.Id = preset.Id();
    return record;
}

// A record's categories: only the first 100 characters count, the last of them bit 0; any character but '0' or '1'
// among them, or after them, fails with std::invalid_argument.
Parental::Categories CategoriesOf(const std::string& text) {
    if (text.find_first_not_of("01") != std::string::npos)
        throw std::invalid_argument("a preset's categories hold a character other than '0' or '1'");
    return Parental::Categories(text, 0, std::min<std::size_t>(text.size(), Parental::Categories().size()));
}

// Fails as CategoriesOf does before the preset is touched. The record's id is not the preset's to take.
void FillIn(Parental::IPreset& preset, const ParentalControlPreset& record) {
    preset.Categories(CategoriesOf(record.Categories));
    preset.Name(record.Name);
}

// A name any local program chose, fit for one log line: no control characters, at most 200 characters.
std::wstring LoggedName(const std::wstring& name) {
    std::wstring shown;
    for (const wchar_t c : name) {
        if (shown.size() == 200) break;
        if (!std::iswcntrl(static_cast<wint_t>(c))) shown += c;
    }
    return shown;
}

std::wstring EnableDetail(bool enable) { return enable ? L". Enable = 1" : L". Enable = 0"; }

}  // namespace

RpcWebProtection::RpcWebProtection() = default;

RpcWebProtection::~RpcWebProtection() = default;

boost::intrusive_ptr<CorvaneWebProtection::IDirector> RpcWebProtection::Director() const {
    return modules ? modules->WebProtection() : nullptr;
}

boost::intrusive_ptr<CorvaneWebProtection::IOptions> RpcWebProtection::Options() const {
    const auto director = Director();
    return director ? director->Options() : nullptr;
}

boost::intrusive_ptr<CorvaneWebProtection::IMalwareScannerOptions> RpcWebProtection::ScannerOptions() const {
    const auto director = Director();
    const auto scanner = director ? director->MalwareScanner() : nullptr;
    return scanner ? scanner->Options() : nullptr;
}

boost::intrusive_ptr<CorvaneParentalControl::IDirector> RpcWebProtection::ParentalControl() const {
    return modules ? modules->ParentalControl() : nullptr;
}

boost::intrusive_ptr<CorvaneParentalControl::IOptions> RpcWebProtection::ParentalOptions() const {
    const auto director = ParentalControl();
    return director ? director->Options() : nullptr;
}

boost::intrusive_ptr<CorvaneParentalControl::IPreset> RpcWebProtection::FindPreset(const std::wstring& id) const {
    const auto director = ParentalControl();
    const auto presets = director ? director->Presets() : nullptr;
    return presets ? presets->Find(id) : nullptr;
}

boost::intrusive_ptr<CorvaneParentalControl::IExcludeUrls> RpcWebProtection::FindExcludeUrls(
    const std::wstring& id) const {
    const auto preset = FindPreset(id);
    return preset ? preset->ExcludeUrls() : nullptr;
}

boost::intrusive_ptr<CorvaneParentalControl::IPresets> RpcWebProtection::Presets() const {
    return Detail::Required(Detail::Required(ParentalControl(), "parental control")->Presets(), "parental control");
}

boost::intrusive_ptr<CorvaneParentalControl::IPreset> RpcWebProtection::PresetToChange(const std::wstring& id) const {
    const auto preset = Presets()->Find(id);
    // A preset removed while the change waited (or one no program was shown) is no change to make.
    if (!preset) throw std::invalid_argument("parental control has no such preset");
    return preset;
}

boost::intrusive_ptr<CorvaneParentalControl::IExcludeUrls> RpcWebProtection::ExcludeUrlsToChange(
    const std::wstring& id) const {
    return Detail::Required(PresetToChange(id)->ExcludeUrls(), "parental control");
}

void RpcWebProtection::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    SendInitialized();
}

void RpcWebProtection::SendInitialized() {
    // Worked out for each program at its send: the answer is whether the module exists at that moment.
    Emit<IRpcWebProtectionSignal::Method::Initialized>(
        [this](Client& client) { client.Initialized(RCF::Oneway, !!Director()); });
}

void RpcWebProtection::AttachSignals() {
    const boost::intrusive_ptr<CorvaneWebProtection::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneWebProtection::ISignals> signals = director->Signals();
    const boost::intrusive_ptr<CorvaneWebProtection::IMalwareScanner> scanner = director->MalwareScanner();
    const auto scannerSignals = scanner ? scanner->Signals() : nullptr;
    // Each setting's change, with its new value, to its callback (the table's Announce) in every program, from the
    // signals of the object its module column names: parental control's current preset as the module passes it on.
    struct {
        boost::intrusive_ptr<CorvaneWebProtection::ISignals> Options, ParentalOptions;
        boost::intrusive_ptr<CorvaneWebProtection::IMalwareScannerSignals> ScannerOptions;
    } const settingSignals{signals, signals, scannerSignals};
    settingChanges_.clear();
#define CORVANE_DETAIL_WEB_RELAY(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, lock_, \
                                 kernel_, announce_, words_, module_)                                                \
    CORVANE_SETTING_CALL(CORVANE_DETAIL_WEB_HELD_RELAY, type_, announce_, CORVANE_SETTING_EXPAND module_)
#define CORVANE_DETAIL_WEB_HELD_RELAY(type_, announce_, holder_, heldSetter_, heldGetter_, stored_)               \
    if (settingSignals.holder_)                                                                                   \
        settingChanges_.emplace_back(settingSignals.holder_->announce_(Forward<Signal::Method::announce_, type_>( \
            *this, [](Client& c, const type_& value) { c.announce_(RCF::Oneway, value); })));
    CORVANE_WEBPROTECTION_SETTINGS(CORVANE_DETAIL_WEB_RELAY, _)
#undef CORVANE_DETAIL_WEB_HELD_RELAY
#undef CORVANE_DETAIL_WEB_RELAY
    if (signals) {
        presetAdded_ = signals->PresetAdded(Forward<Signal::Method::PresetAdded, std::wstring>(
            *this, [](Client& c, const std::wstring& id) { c.PresetAdded(RCF::Oneway, id); }));
        presetRemoved_ = signals->PresetRemoved(Forward<Signal::Method::PresetRemoved, std::wstring>(
            *this, [](Client& c, const std::wstring& id) { c.PresetRemoved(RCF::Oneway, id); }));
        presetUpdated_ = signals->PresetUpdated(Forward<Signal::Method::PresetUpdated, std::wstring>(
            *this, [](Client& c, const std::wstring& id) { c.PresetUpdated(RCF::Oneway, id); }));
        excludeUrlsAdded_ = signals->ExcludeUrlsAdded(
            Forward<Signal::Method::ExcludeUrlsAdded, std::wstring, std::vector<Parental::ExcludeUrl>>(
                *this, [](Client& c, const std::wstring& id, const std::vector<Parental::ExcludeUrl>& urls) {
                    c.ExcludeUrlsAdded(RCF::Oneway, id, urls);
                }));
        excludeUrlsDeleted_ = signals->ExcludeUrlsDeleted(
            Forward<Signal::Method::ExcludeUrlsDeleted, std::wstring, std::vector<std::uint64_t>>(
                *this, [](Client& c, const std::wstring& id, const std::vector<std::uint64_t>& ids) {
                    c.ExcludeUrlsDeleted(RCF::Oneway, id, ids);
                }));
        excludeUrlsCleared_ = signals->ExcludeUrlsCleared(Forward<Signal::Method::ExcludeUrlsCleared, std::wstring>(
            *this, [](Client& c, const std::wstring& id) { c.ExcludeUrlsCleared(RCF::Oneway, id); }));
    }
    if (!scannerSignals) return;
    malwareScannerInitialized_ =
        scannerSignals->MalwareScannerInitialized(Forward<Signal::Method::MalwareScannerInitialized, bool>(
            *this, [](Client& c, bool v) { c.MalwareScannerInitialized(RCF::Oneway, v); }));
}

// Both engines, the second asked only when the first is there.
bool RpcWebProtection::Installed() {
    return IsProductInstalled(CorvaneUpdaterKernel::ComponentId::FirewallEngine) &&
           IsProductInstalled(CorvaneUpdaterKernel::ComponentId::OnlineThreatsEngine);
}

bool RpcWebProtection::Initialized() { return !!Director(); }

bool RpcWebProtection::AdultContentDetectionIgnoreWebProtectionEnabled() {
    const auto options = Options();
    return options && options->AdultContentDetectionIgnoreWebProtectionEnabled();
}

bool RpcWebProtection::AntiPhishingInitialized() {
    const auto director = Director();
    return director && director->AntiPhishing();
}

bool RpcWebProtection::ParentalControlInitialized() {
    const auto director = Director();
    return director && director->ParentalControl();
}

bool RpcWebProtection::MalwareScannerInitialized() {
    const auto director = Director();
    const auto scanner = director ? director->MalwareScanner() : nullptr;
    return scanner && scanner->Initialized();
}

bool RpcWebProtection::MalwareUrlsInitialized() {
    const auto director = Director();
    return director && director->MalwareUrlsInitialized();
}

// The language of the block page only: without the module there is no page to write in it, and the programs hand
// it to every feature at their start, so its absence is no failure.
void RpcWebProtection::CurrentLocale(std::int32_t locale) {
    if (const auto options = Options()) options->CurrentLocale(locale);
}

void RpcWebProtection::QueryPreset(const std::wstring& id, ParentalControlPreset& preset) {
    if (const auto found = FindPreset(id)) preset = Record(*found);
}

void RpcWebProtection::QueryPresets(std::vector<ParentalControlPreset>& presets) {
    const auto director = ParentalControl();
    const auto set = director ? director->Presets() : nullptr;
    if (!set) return;
    std::vector<PresetObject> objects;
    set->Query(objects);
    for (const PresetObject& object : objects)
        if (object) presets.push_back(Record(*object));
}

bool RpcWebProtection::IsDefaultPreset(const std::wstring& id) {
    const auto director = ParentalControl();
    const auto set = director ? director->Presets() : nullptr;
    return set && set->IsDefault(id);
}

std::uint64_t RpcWebProtection::ExcludeUrlsCount(const std::wstring& id) {
    const auto urls = FindExcludeUrls(id);
    return urls ? urls->Count() : 0;
}

bool RpcWebProtection::ExcludeUrlExsists(const std::wstring& id, const std::wstring& url) {
    const auto urls = FindExcludeUrls(id);
    return urls && urls->Exists(url);
}

void RpcWebProtection::QueryExcludeUrls(const std::wstring& id, std::uint64_t offset, std::uint64_t count,
                                        std::vector<CorvaneParentalControl::ExcludeUrl>& urls) {
    if (const auto list = FindExcludeUrls(id)) list->Query(offset, std::min(count, MaxExcludeUrlsPerQuery), urls);
}

std::wstring RpcWebProtection::LoggedPresetName(const std::wstring& name) { return LoggedName(name); }

Detail::ProtectedChangeLog RpcWebProtection::EnableLog(bool enable) {
    return Detail::ProtectedChangeLog::Lines(std::wstring(), EnableDetail(enable));
}

// Parental control holds for every user it restricts, and its presets are chosen by name: every change of the
// presets, the current one and the addresses let through is an administrator's (the rows), behind the PIN lock.
void RpcWebProtection::UpdatePreset(const std::wstring& id, const ParentalControlPreset& preset) {
    FillIn(*PresetToChange(id), preset);
}

Detail::ProtectedChangeLog RpcWebProtection::PresetNameLog(const std::wstring& id, const std::wstring& name) {
    return Detail::ProtectedChangeLog::Lines(std::wstring(),
                                             L". Id = " + LoggedName(id) + L" Name = " + LoggedName(name));
}

Detail::ProtectedChangeLog RpcWebProtection::NewPresetLog(const ParentalControlPreset& preset) {
    return Detail::ProtectedChangeLog::Lines(std::wstring(), L". Preset Name = " + LoggedName(preset.Name));
}

void RpcWebProtection::UpdatePresetCategories(const std::wstring& id, const CategoryMap& categories) {
    PresetToChange(id)->UpdateCategories(categories);
}

void RpcWebProtection::UpdatePresetName(const std::wstring& id, const std::wstring& name) {
    PresetToChange(id)->Name(name);
}

void RpcWebProtection::AddPreset(const ParentalControlPreset& preset) {
    const auto set = Presets();
    const PresetObject created = Detail::Required(set->Create(), "parental control");
    FillIn(*created, preset);
    set->Add(created);
}

// Removing the current preset makes the first-start preset current, whichever it was.
void RpcWebProtection::RemovePreset(const std::wstring& id) { Presets()->Remove(id); }

void RpcWebProtection::AddExcludeUrls(const std::wstring& id, const std::vector<std::wstring>& urls) {
    ExcludeUrlsToChange(id)->Add(urls);
}

void RpcWebProtection::DeleteExcludeUrls(const std::wstring& id, const std::vector<std::uint64_t>& ids) {
    ExcludeUrlsToChange(id)->Delete(ids);
}

void RpcWebProtection::ClearExcludeUrls(const std::wstring& id) { ExcludeUrlsToChange(id)->Clear(); }

}  // namespace CorvaneServiceKernel
