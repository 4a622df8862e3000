#pragma once

#include "CorvaneParentalControl/IDirector.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneWebProtection/IDirector.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcWebProtectionImplData>;

// The server object of IRpcWebProtection: web protection's switches, its malware scanner's options, and parental
// control's presets with their excluded addresses. Reads go to the module set on every call; every change waits for
// the PIN lock and reaches its module when it runs, and a change that switches a protection off or lets parental
// control filter less is refused to a caller outside the administrators first. The web protection module's twelve
// signals and its scanner's five go to every recorded program.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker, the
// relays on whichever thread raised the signal. The connections change only in AttachSignals (before the object
// serves).
class RpcWebProtection final : public Detail::SignalsEmiterImpl<RpcWebProtectionImplData>,
                               public RpcWebProtectionImplData,
                               public boost::enable_shared_from_this<RpcWebProtection> {
  public:
    // The most exclusions one QueryExcludeUrls hands back (the list's page), so that a reply stays far below the frame
    // limit.
    static constexpr std::uint64_t MaxExcludeUrlsPerQuery =
        CorvaneCommon::BoundOf(CorvaneCommon::UserStore::ExcludedAddresses).pageRows;

    RpcWebProtection();
    ~RpcWebProtection();

    // Connects the module's signals and its scanner's to the callbacks, each replacing its earlier connection;
    // nothing without the module.
    void AttachSignals();
    // Takes the module set, attaches and tells the connected programs whether web protection is there.
    void SetModules(boost::shared_ptr<Modules> modules);
    // Tells every connected program whether web protection is there now.
    void SendInitialized();

    // Whether both engines web protection needs are installed; the module plays no part.
    bool Installed();
    bool Initialized();
    // The switches' and the current preset's setters and getters, made from the module's table
    // (CorvaneWebProtection/Settings.h), each through the object its module column names: a read answers the type's
    // empty value without that object, a change fails naming it ("feature not available", 39). Switching web
    // protection or one of its checks off lowers protection, and parental control holds for every user it
    // restricts: the rows keep them to administrators.
#define CORVANE_DETAIL_WEB_SETTING(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, lock_, \
                                   kernel_, announce_, words_, module_)                                                \
    CORVANE_SETTING_CALL(CORVANE_DETAIL_WEB_HELD_SETTING, setter_, getter_, type_, CORVANE_SETTING_EXPAND module_)
#define CORVANE_DETAIL_WEB_HELD_SETTING(setter_, getter_, type_, holder_, heldSetter_, heldGetter_, stored_) \
    type_ getter_() {                                                                                        \
        const auto held = holder_();                                                                         \
        return held ? held->heldGetter_() : type_{};                                                         \
    }                                                                                                        \
    void setter_(::CorvaneCommon::Settings::In<type_> value) {                                               \
        Detail::Required(holder_(), holder_##Feature)->heldSetter_(value);                                   \
    }
    CORVANE_WEBPROTECTION_SETTINGS(CORVANE_DETAIL_WEB_SETTING, _)
#undef CORVANE_DETAIL_WEB_HELD_SETTING
#undef CORVANE_DETAIL_WEB_SETTING
    bool AdultContentDetectionIgnoreWebProtectionEnabled();
    // The block pages' language, passed at once: no PIN lock.
    void CurrentLocale(std::int32_t locale);
    // The record and the list go back as they came when there is nothing to read; the list is appended to.
    void QueryPreset(const std::wstring& id, ParentalControlPreset& preset);
    void QueryPresets(std::vector<ParentalControlPreset>& presets);
    void UpdatePreset(const std::wstring& id, const ParentalControlPreset& preset);
    void UpdatePresetCategories(const std::wstring& id, const CategoryMap& categories);
    void UpdatePresetName(const std::wstring& id, const std::wstring& name);
    void AddPreset(const ParentalControlPreset& preset);
    void RemovePreset(const std::wstring& id);
    bool IsDefaultPreset(const std::wstring& id);
    std::uint64_t ExcludeUrlsCount(const std::wstring& id);
    bool ExcludeUrlExsists(const std::wstring& id, const std::wstring& url);
    // At most MaxExcludeUrlsPerQuery entries are asked for, whatever the count.
    void QueryExcludeUrls(const std::wstring& id, std::uint64_t offset, std::uint64_t count,
                          std::vector<CorvaneParentalControl::ExcludeUrl>& urls);
    void AddExcludeUrls(const std::wstring& id, const std::vector<std::wstring>& urls);
    void DeleteExcludeUrls(const std::wstring& id, const std::vector<std::uint64_t>& ids);
    void ClearExcludeUrls(const std::wstring& id);
    bool AntiPhishingInitialized();
    bool ParentalControlInitialized();
    bool MalwareScannerInitialized();
    bool MalwareUrlsInitialized();

    // The lines its rows' PIN-lock changes write, made from their arguments (names cut to fit one log line).
    static Detail::ProtectedChangeLog EnableLog(bool enable);
    template <class... Rest>
    static Detail::ProtectedChangeLog PresetIdLog(const std::wstring& id, const Rest&...) {
        return Detail::ProtectedChangeLog::Lines(std::wstring(), L". Id = " + LoggedPresetName(id));
    }
    static Detail::ProtectedChangeLog PresetNameLog(const std::wstring& id, const std::wstring& name);
    static Detail::ProtectedChangeLog NewPresetLog(const ParentalControlPreset& preset);
    static std::wstring LoggedPresetName(const std::wstring& name);

  private:
    boost::intrusive_ptr<CorvaneWebProtection::IDirector> Director() const;
    boost::intrusive_ptr<CorvaneWebProtection::IOptions> Options() const;
    boost::intrusive_ptr<CorvaneWebProtection::IMalwareScannerOptions> ScannerOptions() const;
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() const;
    // Parental control's options, through the kernel's module (never through web protection).
    boost::intrusive_ptr<CorvaneParentalControl::IOptions> ParentalOptions() const;
    // What a setting's change without the object that keeps it names (its module column).
    static constexpr const char* OptionsFeature = "web protection";
    static constexpr const char* ScannerOptionsFeature = "web protection's scanner";
    static constexpr const char* ParentalOptionsFeature = "parental control";
    boost::intrusive_ptr<CorvaneParentalControl::IPreset> FindPreset(const std::wstring& id) const;
    boost::intrusive_ptr<CorvaneParentalControl::IExcludeUrls> FindExcludeUrls(const std::wstring& id) const;
    // What a change of the presets is made through; a module that is not there (39) or a preset that is not there
    // is thrown, never answered as made.
    boost::intrusive_ptr<CorvaneParentalControl::IPresets> Presets() const;
    boost::intrusive_ptr<CorvaneParentalControl::IPreset> PresetToChange(const std::wstring& id) const;
    boost::intrusive_ptr<CorvaneParentalControl::IExcludeUrls> ExcludeUrlsToChange(const std::wstring& id) const;

    // One a setting of the table whose signals were there, in row order: each carries its new value on to its
    // callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
    boost::signals2::scoped_connection presetAdded_;
    boost::signals2::scoped_connection presetRemoved_;
    boost::signals2::scoped_connection presetUpdated_;
    boost::signals2::scoped_connection excludeUrlsAdded_;
    boost::signals2::scoped_connection excludeUrlsDeleted_;
    boost::signals2::scoped_connection excludeUrlsCleared_;
    boost::signals2::scoped_connection malwareScannerInitialized_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(WebProtection)
