// The firewall module's director over the firewall library: start-up, the switches, adapters and profiles,
// rules and the library's callbacks, in that order. It stays whole because each part calls the same library
// handles under the same locks, and the template is instantiated once, here; the object model and the record
// conversions are apart.

#include "DirectorImpl.h"

#include "ExceptionHelper/Exception.h"
#include "FwLastErrorText.h"
#include "FwLocks.h"
#include "Log.h"
#include "ObjectModel.h"
#include "PathHelper/PlainPath.h"
#include "PlatformHelpers/SystemHelper/SafeModeGuard.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace CorvaneNetworkProtection {
namespace Detail {

namespace {

// In milliseconds, so 10000 is ten seconds. Atomic because the setter below takes no lock against
// a start-up that reads it on another thread.
std::atomic<std::int64_t> adapterWaitLimitMilliseconds{10000};

// These two fill the slots of the callback table that the module has no work for, so the library
// finds a callable function there; the slot that wants a result gets 0.
std::int32_t ZeroFct(void*) { return 0; }
void NothingFct(void*) {}

// Call it only inside a catch block: the bare throw raises the current exception again to sort it
// by type, and with none active it would end the process. boost::exception comes first because an
// exception thrown through Boost is often a std::exception too, and the second branch would then
// keep only its what().
std::wstring CurrentExceptionText() {
    try {
        throw;
    } catch (const boost::exception&) {
        return StringHelper::ToWide(boost::current_exception_diagnostic_information());
    } catch (const std::exception& error) {
        return StringHelper::ToWide(error.what());
    } catch (...) {
        return L"unknown exception";
    }
}

// A name of the library's: the length first, then the text. Empty when either call fails; only a failing second
// call is logged, with the library's error.
template <class Char, class Reader>
std::basic_string<Char> ReadName(Reader reader, const void* object, bool& failed) {
    // Cleared first, so an early return with an empty name reads as "no name" and the callers log
    // nothing; they ask for the library's error only when this is set.
    failed = false;
    std::int32_t length = 0;
    // The call without a buffer is the length query: it has to return 0 and leave a positive
    // length, and any other outcome ends here with an empty name.
    if (reader(object, nullptr, &length) != 0 || length <= 0) return {};
    std::vector<Char> buffer(static_cast<std::size_t>(length), Char());
    if (reader(object, buffer.data(), &length) == 0) {
        failed = true;
        return {};
    }
    // Cuts at the first zero character, so it does not matter whether the reported length counts
    // the terminator: a length of 5 for "eth0" gives four characters. A buffer without a zero is
    // taken whole.
    return std::basic_string<Char>(buffer.data(), std::find(buffer.begin(), buffer.end(), Char()) - buffer.begin());
}

// A rule names its program as the path reads without its detours, in the core and the store alike: a rule for
// "/usr/bin/../bin/curl" is one for "/usr/bin/curl", and reads so beside any other rule for that program.
void MakeProgramPathPlain(const boost::intrusive_ptr<IRule>& rule) {
    // Changes the caller's own rule object, so the refusal check, the core and the store that
    // follow all see the same path. A null rule, or a rule without a process, is left alone.
    if (const boost::intrusive_ptr<IProcess> process = rule ? rule->Process() : nullptr)
        process->Path(PathHelper::PlainPath(process->Path()));
}

}  // namespace

boost::chrono::milliseconds AdapterWaitLimit() { return boost::chrono::milliseconds(adapterWaitLimitMilliseconds); }

// Takes effect for a director built afterwards: the limit is read once, when CreateFirewall begins
// its wait.
void SetAdapterWaitLimitForTesting(boost::chrono::milliseconds limit) { adapterWaitLimitMilliseconds = limit.count(); }

// When this throws, the destructor does not run, so TearDown is never reached and the handlers
// below have to destroy the core themselves. A boost exception leaves as an
// ExceptionHelper::Exception that carries the full diagnostic text; any other leaves unchanged.
template <class Interface>
DirectorImpl<Interface>::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)) {
    try {
        // Stands before StartUp, so an exception from the guard leaves before the firewall library
        // is loaded.
        SystemHelper::SafeModeGuard guard("CorvaneNetworkProtection can't be loaded in safe mode.");
        StartUp();
    } catch (const boost::exception&) {
        const std::string diagnostic = boost::current_exception_diagnostic_information();
        // The library's threads call into this object until its core is destroyed: that goes first.
        core_.reset();
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(diagnostic));
    } catch (...) {
        core_.reset();
        throw;
    }
}

// An exception that left a destructor would end the process, so a failing TearDown is only logged,
// and the core is destroyed either way.
template <class Interface>
DirectorImpl<Interface>::~DirectorImpl() {
    try {
        TearDown();
    } catch (...) {
        CORVANE_NP_LOG(Logger::LevelError, CurrentExceptionText());
    }
    // Destroying the core joins the library's threads, so no callback reaches the members that go before it.
    core_.reset();
}

// The order matters. The event and the signals exist before the core does, because
// AdapterChangedFct uses both and may run on a library thread as soon as the core works. The
// settings and rules are then only written into the core, and the one UpdateCore at the end puts
// them into force together. If it fails, that is logged and start-up still completes.
template <class Interface>
void DirectorImpl<Interface>::StartUp() {
    CreateInitializationEvent();
    signals_ = DllHelper::Create<SignalsImpl>();
    CreateFirewall();
    ApplySettings();
    CreateRules();
    UpdateCore();
}

template <class Interface>
void DirectorImpl<Interface>::CreateInitializationEvent() {
    // Auto-reset and unset: a report that comes before the wait is kept, and one wait takes one report.
    initializationEvent_ = std::make_unique<ProcessHelper::Event>(false, false);
}

// Loads the library, creates and initializes the core, then waits for the first adapter report.
// Failing to create or initialize the core throws; a missing report does not.
template <class Interface>
void DirectorImpl<Interface>::CreateFirewall() {
    library_ = boost::make_shared<DllHelper::Dll>("BdFirewallSDK.dll");
    functions_ = boost::make_shared<FwFunctions>(library_);
    conversion_.emplace(functions_);
    // The library keeps the table for as long as the core lives.
    static const _FwCallbacks2 callbacks = {sizeof(_FwCallbacks2),
                                            &DirectorImpl::AdapterChangedFct,
                                            &DirectorImpl::AdapterDiffCallback,
                                            &DirectorImpl::UnmatchedTrafficFct,
                                            &ZeroFct,
                                            &NothingFct,
                                            &NothingFct,
                                            &NothingFct};
    // Stays a plain handle only until core_ takes it over, a few lines down. If FwCreate2 fails,
    // core_ is still empty and there is nothing to destroy.
    void* core = nullptr;
    // The library hands this pointer back as the context of the callbacks, so the object must stay
    // at this address until the core is destroyed.
    if (!(*functions_->FwCreate2)(&callbacks, u"CorvaneNetworkProtection", this, &core))
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't create firewall. Error: " + FwLastErrorText(functions_)));
    // The deleter holds its own reference to the function table, so FwCore_Destroy can still be
    // called whatever order the members are released in.
    const boost::shared_ptr<FwFunctions> functions = functions_;
    core_ = boost::shared_ptr<void>(core, [functions](void* handle) { (*functions->FwCore_Destroy)(handle); });
    // Runs only once core_ owns the handle: if it fails, the exception reaches the constructor,
    // whose handler destroys the core.
    if (!(*functions_->FwCore_Initialize)(core_.get()))
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't initialize firewall core. Error: " + FwLastErrorText(functions_)));
    const std::int64_t count = AdaptersCount();
    CORVANE_NP_LOG(Logger::LevelInfo, L"Adapters count: " << count);
    // With no adapter there may be no report to wait for, and the wait would cost the full limit.
    // A missing adapter list counts as 0 too and skips the wait as well.
    if (count == 0) return;
    CORVANE_NP_LOG(Logger::LevelInfo, L"Waiting for adapter changed event started");
    // A library that never reports would otherwise hold the whole service start.
    if (!initializationEvent_->WaitFor(AdapterWaitLimit())) {
        // Not an error for the caller: settings and rules are applied all the same, and an adapter
        // reported later still gets its profile through AdapterDiffCallback.
        CORVANE_NP_LOG(Logger::LevelWarning, L"Waiting for adapter changed event timed out");
        return;
    }
    CORVANE_NP_LOG(Logger::LevelInfo, L"Waiting for adapter changed event done");
}

// The lock ends with this function, before CreateFirewall begins to wait. Held through the wait,
// it would block CreateAdapterProfile, which needs the same lock on the library's thread.
template <class Interface>
std::int64_t DirectorImpl<Interface>::AdaptersCount() {
    AdaptersLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getAdapterList)(core_.get());
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get adapters list");
        return 0;
    }
    return (*functions_->FwIContainer_FwIAdapter_GetCount)(list);
}

// Writes the five stored settings into the core without UpdateCore and without signals: StartUp
// updates once, after the rules are in as well.
template <class Interface>
void DirectorImpl<Interface>::ApplySettings() {
    SettingsLock lock(core_, functions_);
    const FwFunctions& fw = *functions_;
    void* core = core_.get();
    // Read once per switch, each from the defaults, as every reader of the record does.
    const auto stored = [this](auto row) {
        Settings settings;
        options_.ReadSettings(settings);
        return settings.Field(row);
    };
    (*fw.FwCore_setEnabled)(core, stored(Setting::Enabled()) ? 1 : 0);
    (*fw.FwCore_setDefaultAction)(core, stored(Setting::DefaultAction()));
    (*fw.FwCore_setMonitorProcessChanges)(core, stored(Setting::EnabledMonitorProcessChanges()) ? 1 : 0);
    (*fw.FwCore_setIcsEnabled)(core, stored(Setting::EnabledIsc()) ? 1 : 0);
    (*fw.FwCore_setBlockPortScans)(core, stored(Setting::EnabledBlockPortScans()) ? 1 : 0);
}

// Appends the stored rules to whatever the core's list holds, so a caller that wants exactly the
// stored ones has to clear the list first, as ReloadRules does. It does not update the core; that
// is left to the caller.
template <class Interface>
void DirectorImpl<Interface>::CreateRules() {
    // ReloadRules gets here with this lock already held, and AddRule holds it around both, so the
    // lock has to let the same thread in more than once.
    RulesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getRuleList)(core_.get());
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get rules");
        return;
    }
    std::vector<boost::intrusive_ptr<IRule>> rules;
    options_.QueryRules(rules);
    for (const auto& rule : rules) {
        // A rule the core could only take narrowed stays stored, for a later version to read, but is not applied.
        const std::wstring refusal = conversion_->Refusal(rule);
        if (!refusal.empty()) {
            CORVANE_NP_LOG(Logger::LevelError, L"Stored rule not applied: " << refusal);
            continue;
        }
        void* coreRule = (*functions_->FwCore_CreateRule)(core_.get(), nullptr);
        if (!coreRule) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't create rule");
            continue;
        }
        // The handle is destroyed on both ways out, also after a successful Add, so the code
        // relies on the list keeping what it needs of the rule. An exception from Convert or Add
        // ends the whole load, whereas a refused rule is only passed over.
        try {
            conversion_->Convert(rule, coreRule);
            (*functions_->FwIContainer_FwIRule_Add)(list, coreRule);
        } catch (...) {
            DestroyRule(coreRule);
            throw;
        }
        DestroyRule(coreRule);
    }
}

// Puts what was written into the core's lists and switches into force. It reports failure by its
// result and not by an exception because the callers differ: a user's change turns false into an
// exception, while start-up and tear-down go on.
template <class Interface>
bool DirectorImpl<Interface>::UpdateCore() {
    if ((*functions_->FwCore_Update)(core_.get())) return true;
    CORVANE_NP_LOG(Logger::LevelError, L"Couldn't update core");
    return false;
}

// Empties the core and switches it off without touching the store, so the next start finds the
// user's settings, rules and profiles as they were.
template <class Interface>
void DirectorImpl<Interface>::TearDown() {
    if (!core_) return;
    // Both locks end with this function, before the destructor destroys the core: that joins the
    // library's threads, and one of them may be waiting for a lock. The profiles come last here,
    // as in CreateAdapterProfile; taken in opposite orders, two threads could block each other.
    RulesLock rulesLock(core_, functions_);
    ProfilesLock profilesLock(core_, functions_);
    if (void* rules = (*functions_->FwCore_getRuleList)(core_.get())) (*functions_->FwIContainer_FwIRule_Clear)(rules);
    if (void* profiles = (*functions_->FwCore_getProfileList)(core_.get()))
        (*functions_->FwIContainer_FwIProfile_Clear)(profiles);
    (*functions_->FwCore_setEnabled)(core_.get(), 0);
    UpdateCore();
}

// Call it after the core has taken a change and with the lock of that change held. save writes the
// change to the store; if it throws, revert puts the stored state back into the core, the core is
// updated, and the caller gets the store's exception. revert must not call UpdateCore itself, as
// it is done here.
template <class Interface>
template <class Save, class Revert>
void DirectorImpl<Interface>::Keep(Save save, Revert revert) {
    try {
        save();
    } catch (const std::exception&) {
        // The core is the source of every read and the store what the next start rebuilds it from: a change only one
        // of them holds would be in force now and gone after a restart, shown as made all the while.
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't store the change: the firewall goes back to the stored one");
        // A failure while going back is logged and goes no further, so that the throw below still
        // passes on the store's error and not this second one.
        try {
            revert();
            UpdateCore();
        } catch (...) {
            CORVANE_NP_LOG(Logger::LevelError, CurrentExceptionText());
        }
        throw;
    }
}

// Never returns, which is why callers use the handle they have just tested without another check.
// A null text means the reason is already in the log, for instance from UpdateCore or
// AddCoreProfile.
template <class Interface>
void DirectorImpl<Interface>::NotTaken(const wchar_t* what) {
    if (what) CORVANE_NP_LOG(Logger::LevelError, what);
    throw std::runtime_error("the firewall did not take the change");
}

// The revert step of the rule changes. Without the clearing, each stored rule would stand in the
// core twice, as CreateRules only appends. Keep updates the core afterwards.
template <class Interface>
void DirectorImpl<Interface>::ReloadRules() {
    RulesLock lock(core_, functions_);
    if (void* rules = (*functions_->FwCore_getRuleList)(core_.get())) (*functions_->FwIContainer_FwIRule_Clear)(rules);
    CreateRules();
}

// The revert step of a profile change: replaces the core's profile of this adapter with the stored
// one, or with a fresh one from MakeProfile when the store has none. Keep updates the core
// afterwards.
template <class Interface>
void DirectorImpl<Interface>::RestoreProfile(const std::string& adapterName) {
    ProfilesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getProfileList)(core_.get());
    if (!list) return;
    const std::int32_t index = FindProfileIndex(adapterName, list);
    if (index >= 0) (*functions_->FwIContainer_FwIProfile_Delete)(list, index);
    boost::intrusive_ptr<IProfile> stored = options_.FindProfile(adapterName);
    if (!stored) stored = MakeProfile(adapterName);
    // The returned owner is dropped at once, so the handle is destroyed here and the list goes on
    // without it.
    AddCoreProfile(list, stored);
}

// Converts the profile into a new core profile and appends it. The caller holds the profiles lock
// and has removed an older profile of the same adapter. Returns null, already logged, when the
// library creates none; otherwise the result destroys the handle once its last owner is gone.
template <class Interface>
boost::shared_ptr<void> DirectorImpl<Interface>::AddCoreProfile(void* list,
                                                                const boost::intrusive_ptr<IProfile>& profile) {
    void* coreProfile = (*functions_->FwCore_CreateProfile)(core_.get(), nullptr);
    if (!coreProfile) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't create profile");
        return nullptr;
    }
    const boost::shared_ptr<FwFunctions> functions = functions_;
    // Owned before the conversion, so the handle is also destroyed when Convert or Add throws.
    boost::shared_ptr<void> owned(coreProfile, [functions](void* handle) { (*functions->FwIProfile_Destroy)(handle); });
    conversion_->Convert(profile, coreProfile);
    (*functions_->FwIContainer_FwIProfile_Add)(list, coreProfile);
    return owned;
}

// Exceptions end here because it runs as a shared_ptr deleter and inside the handler in
// CreateRules: one escaping while the stack unwinds would end the process, and one escaping the
// handler would replace the first error.
template <class Interface>
void DirectorImpl<Interface>::DestroyRule(void* coreRule) {
    try {
        (*functions_->FwIRule_Destroy)(coreRule);
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// ---- Switches ----

template <class Interface>
boost::intrusive_ptr<ISignals> DirectorImpl<Interface>::Signals() {
    return signals_;
}

// The one path by which a switch or the default action changes; the caller holds the settings
// lock. With true stored, Enable(false) writes 0 to the core and updates it, then stores false and
// signals false. If the update fails, true is written back, and nothing is stored or signalled.
template <class Interface>
template <class Row, class Value, class Signal, class Apply>
void DirectorImpl<Interface>::KeepAndSignal(Value value, Signal& signal, Apply apply) {
    // The whole record is read because the whole record is saved: the other settings go back with
    // the values they had in the store.
    Settings settings;
    options_.ReadSettings(settings);
    // The value to return to comes from the store and not from the core, so that after a failure
    // the two agree.
    const Value stored = static_cast<Value>(settings.Field(Row()));
    apply(value);
    if (!UpdateCore()) {
        apply(stored);
        throw std::runtime_error("the firewall did not take the change");
    }
    settings.Field(Row()) = static_cast<Options::Stored<Row>>(value);
    Keep([&] { options_.SaveSettings(settings); }, [&] { apply(stored); });
    // Reached only when both core and store hold the value. The caller's settings lock is still
    // held, so a handler that waits for another thread which needs that lock would never return.
    signal(value);
}

template <class Interface>
void DirectorImpl<Interface>::Enable(bool enable) {
    // Logged before the lock and the change, so the log also shows attempts that fail afterwards.
    CORVANE_NP_LOG(Logger::LevelInfo, L"enable = " << (enable ? 1 : 0));
    SettingsLock lock(core_, functions_);
    KeepAndSignal<Setting::Enabled>(enable, signals_->enabled, [this](bool value) {
        (*functions_->FwCore_setEnabled)(core_.get(), value ? 1 : 0);
    });
}

// Asks the core and not the store, as the other getters of this group do: the answer is what the
// core holds now.
template <class Interface>
bool DirectorImpl<Interface>::Enabled() {
    SettingsLock lock(core_, functions_);
    return (*functions_->FwCore_getEnabled)(core_.get()) != 0;
}

// The action crosses to and from the library as a bare number, here and in the setter, so
// Action::Enum has to keep the library's numbering.
template <class Interface>
Action::Enum DirectorImpl<Interface>::DefaultAction() {
    SettingsLock lock(core_, functions_);
    return static_cast<Action::Enum>((*functions_->FwCore_getDefaultAction)(core_.get()));
}

template <class Interface>
void DirectorImpl<Interface>::DefaultAction(Action::Enum action) {
    SettingsLock lock(core_, functions_);
    KeepAndSignal<Setting::DefaultAction>(action, signals_->defaultActionChanged, [this](Action::Enum value) {
        (*functions_->FwCore_setDefaultAction)(core_.get(), value);
    });
}

template <class Interface>
void DirectorImpl<Interface>::EnableMonitorProcessChanges(bool enable) {
    SettingsLock lock(core_, functions_);
    KeepAndSignal<Setting::EnabledMonitorProcessChanges>(
        enable, signals_->monitorProcessChangesEnabled,
        [this](bool value) { (*functions_->FwCore_setMonitorProcessChanges)(core_.get(), value ? 1 : 0); });
}

template <class Interface>
bool DirectorImpl<Interface>::EnabledMonitorProcessChanges() {
    SettingsLock lock(core_, functions_);
    return (*functions_->FwCore_getMonitorProcessChanges)(core_.get()) != 0;
}

// The interface writes Isc where the library writes Ics; both mean this one switch.
template <class Interface>
void DirectorImpl<Interface>::EnableIsc(bool enable) {
    SettingsLock lock(core_, functions_);
    KeepAndSignal<Setting::EnabledIsc>(enable, signals_->iscEnabled, [this](bool value) {
        (*functions_->FwCore_setIcsEnabled)(core_.get(), value ? 1 : 0);
    });
}

template <class Interface>
bool DirectorImpl<Interface>::EnabledIsc() {
    SettingsLock lock(core_, functions_);
    return (*functions_->FwCore_getIcsEnabled)(core_.get()) != 0;
}

template <class Interface>
void DirectorImpl<Interface>::EnableBlockPortScans(bool enable) {
    SettingsLock lock(core_, functions_);
    KeepAndSignal<Setting::EnabledBlockPortScans>(enable, signals_->blockPortScansEnabled, [this](bool value) {
        (*functions_->FwCore_setBlockPortScans)(core_.get(), value ? 1 : 0);
    });
}

template <class Interface>
bool DirectorImpl<Interface>::EnabledBlockPortScans() {
    SettingsLock lock(core_, functions_);
    return (*functions_->FwCore_getBlockPortScans)(core_.get()) != 0;
}

// ---- Factories ----

template <class Interface>
boost::intrusive_ptr<IProfile> DirectorImpl<Interface>::NewProfile(const std::string& adapterName) {
    // Nothing reaches the core or the store yet: the profile counts only once it is handed to the
    // Profile setter, just as a rule from NewRule counts only after AddRule or EditRule.
    return MakeProfile(adapterName);
}

template <class Interface>
boost::intrusive_ptr<IRule> DirectorImpl<Interface>::NewRule() {
    return MakeRule();
}

template <class Interface>
boost::intrusive_ptr<INetwork> DirectorImpl<Interface>::NewNetwork() {
    return MakeNetwork();
}

template <class Interface>
boost::intrusive_ptr<IPortRange> DirectorImpl<Interface>::NewPortRange() {
    return MakePortRange();
}

// ---- Adapters and profiles ----

template <class Interface>
std::string DirectorImpl<Interface>::AdapterName(const void* adapter) {
    // This narrow name is the key that ties an adapter to its profile, both in the core's list and
    // in the store; the friendly name and the description are only text to show.
    bool failed = false;
    std::string name = ReadName<char>(*functions_->FwIAdapter_getName, adapter, failed);
    if (failed)
        CORVANE_NP_LOG(Logger::LevelError,
                       L"Couldn't get adapter name. Error: " << StringHelper::ToWide(FwLastErrorText(functions_)));
    return name;
}

template <class Interface>
std::wstring DirectorImpl<Interface>::AdapterFriendlyName(const void* adapter) {
    bool failed = false;
    // The library's text is UTF-16, and wchar_t need not be 16 bits wide, so it is read as
    // char16_t and converted rather than cast.
    const std::u16string name = ReadName<char16_t>(*functions_->FwIAdapter_getFriendlyName, adapter, failed);
    if (failed)
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get adapter friendly name. Error: "
                                               << StringHelper::ToWide(FwLastErrorText(functions_)));
    return StringHelper::FromUtf16(name.c_str(), name.size());
}

template <class Interface>
std::wstring DirectorImpl<Interface>::AdapterDescription(const void* adapter) {
    bool failed = false;
    const std::u16string name = ReadName<char16_t>(*functions_->FwIAdapter_getDescription, adapter, failed);
    if (failed)
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get adapter description. Error: "
                                               << StringHelper::ToWide(FwLastErrorText(functions_)));
    return StringHelper::FromUtf16(name.c_str(), name.size());
}

template <class Interface>
std::string DirectorImpl<Interface>::ProfileAdapterName(const void* profile) {
    bool failed = false;
    std::string name = ReadName<char>(*functions_->FwIProfile_getAdapterName, profile, failed);
    if (failed)
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get profile's adapter name. Error: "
                                               << StringHelper::ToWide(FwLastErrorText(functions_)));
    return name;
}

// Appends a page of adapters to the caller's list. A negative first counts as 0, and a limit of 0
// means no limit. With 3 entries already in the list, first 4 and limit 5, it adds those at index
// 4 and 5 and stops.
template <class Interface>
void DirectorImpl<Interface>::QueryAdapters(std::int32_t first, std::int32_t limit,
                                            std::vector<boost::intrusive_ptr<IAdapter>>& adapters) {
    AdaptersLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getAdapterList)(core_.get());
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get adapters list");
        return;
    }
    const std::int32_t count = (*functions_->FwIContainer_FwIAdapter_GetCount)(list);
    for (std::int32_t index = std::max(first, 0); index < count; ++index) {
        // What the caller's list held counts against the limit; it never grows beyond it.
        if (limit != 0 && adapters.size() >= static_cast<std::size_t>(limit)) break;
        const void* adapter = (*functions_->FwIContainer_FwIAdapter_Get)(list, index);
        if (!adapter) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get adapter. Index: " << index);
            // An entry that cannot be read does not count against the limit, so the page goes on
            // with the next one.
            continue;
        }
        // The three texts are read out while the lock is held, so the new object does not need the
        // library's adapter handle afterwards.
        adapters.push_back(
            MakeAdapter(AdapterName(adapter), AdapterFriendlyName(adapter), AdapterDescription(adapter)));
    }
}

// Returns the first match, or -1 for none. The index holds only until the list changes, so the
// caller keeps the profiles lock from the search until it has used the index.
template <class Interface>
std::int32_t DirectorImpl<Interface>::FindProfileIndex(const std::string& adapterName, void* list) {
    const std::int32_t count = (*functions_->FwIContainer_FwIProfile_GetCount)(list);
    for (std::int32_t index = 0; index < count; ++index) {
        const void* profile = (*functions_->FwIContainer_FwIProfile_Get)(list, index);
        if (!profile) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get profile. Index: " << index);
            continue;
        }
        if (ProfileAdapterName(profile) == adapterName) return index;
    }
    return -1;
}

// The profile found still belongs to the list: it is not to be destroyed, and not to be used once
// the profiles lock is released.
template <class Interface>
const void* DirectorImpl<Interface>::FindProfile(const std::string& adapterName, void* list) {
    const std::int32_t index = FindProfileIndex(adapterName, list);
    return index < 0 ? nullptr : (*functions_->FwIContainer_FwIProfile_Get)(list, index);
}

// Null can mean that there is no list or no profile for this adapter; only the missing list is
// logged here, so the caller reports the other case.
template <class Interface>
const void* DirectorImpl<Interface>::FindProfile(const std::string& adapterName) {
    void* list = (*functions_->FwCore_getProfileList)(core_.get());
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get profiles");
        return nullptr;
    }
    return FindProfile(adapterName, list);
}

template <class Interface>
boost::intrusive_ptr<IProfile> DirectorImpl<Interface>::Profile(const std::string& adapterName) {
    ProfilesLock lock(core_, functions_);
    // Made before the search, so an unknown adapter gets a fresh profile and an entry in the log
    // rather than an error.
    auto profile = MakeProfile(adapterName);
    if (const void* coreProfile = FindProfile(adapterName))
        conversion_->Convert(coreProfile, profile);
    else
        CORVANE_NP_LOG(Logger::LevelError,
                       L"Couldn't find profile. Adapter name: " << StringHelper::ToWide(adapterName));
    return profile;
}

// Replaces the core's profile of the adapter, updates the core, stores the profile and only then
// signals. Each step that fails throws, so a handler hears only of profiles that are both in force
// and stored.
template <class Interface>
void DirectorImpl<Interface>::Profile(const boost::intrusive_ptr<IProfile>& profile) {
    ProfilesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getProfileList)(core_.get());
    if (!list) NotTaken(L"Couldn't get profiles");
    const std::string adapterName = profile->AdapterName();
    const std::int32_t index = FindProfileIndex(adapterName, list);
    // The old profile has to go because the search returns the first match: left in front of the
    // new one, it would go on answering for this adapter.
    if (index >= 0) (*functions_->FwIContainer_FwIProfile_Delete)(list, index);
    const boost::shared_ptr<void> owned = AddCoreProfile(list, profile);
    if (!owned) NotTaken(nullptr);
    if (!UpdateCore()) NotTaken(nullptr);
    // RestoreProfile takes the profiles lock again while it is held here, so this lock too has to
    // let the same thread in twice.
    Keep([&] { options_.SaveProfile(profile); }, [&] { RestoreProfile(adapterName); });
    signals_->profileChanged(adapterName);
}

// Called from AdapterDiffCallback for an adapter that has appeared. A profile already in the core
// is kept, otherwise the stored one is used, and only without either is a new one made and stored.
// No signal is sent and failures are only logged, as no user waits for the result.
template <class Interface>
void DirectorImpl<Interface>::CreateAdapterProfile(const void* adapter) {
    AdaptersLock adaptersLock(core_, functions_);
    ProfilesLock profilesLock(core_, functions_);
    const std::string adapterName = AdapterName(adapter);
    void* list = (*functions_->FwCore_getProfileList)(core_.get());
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get profiles");
        return;
    }
    // An adapter reported a second time, or one that comes back after removal, keeps the profile
    // the core already has.
    if (FindProfile(adapterName, list)) return;
    boost::intrusive_ptr<IProfile> profile = options_.FindProfile(adapterName);
    // Remembered because profile is set in both cases below: only a profile made here still has to
    // be stored.
    const bool stored = !!profile;
    if (!stored) profile = MakeProfile(adapterName);
    const boost::shared_ptr<void> owned = AddCoreProfile(list, profile);
    if (!owned) return;
    if (!UpdateCore()) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't update core");
        return;
    }
    // A new adapter's profile is the library's report, no user's change: one the store refuses stays in force
    // until the next start makes it again.
    if (stored) return;
    try {
        options_.SaveProfile(profile);
    } catch (const std::exception&) {
        CORVANE_NP_LOG(Logger::LevelError,
                       L"Couldn't store the profile of a new adapter: it is in force until the next "
                       L"start");
    }
}

// ---- Rules ----

template <class Interface>
void DirectorImpl<Interface>::QueryRules(std::int32_t first, std::int32_t limit,
                                         std::vector<boost::intrusive_ptr<IRule>>& rules) {
    // Pages as QueryAdapters does: it appends, a negative first counts as 0, and a limit of 0
    // means no limit.
    RulesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getRuleList)(core_.get());
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get rules");
        return;
    }
    const std::int32_t count = (*functions_->FwIContainer_FwIRule_GetCount)(list);
    for (std::int32_t index = std::max(first, 0); index < count; ++index) {
        if (limit != 0 && rules.size() >= static_cast<std::size_t>(limit)) break;
        const void* coreRule = (*functions_->FwIContainer_FwIRule_Get)(list, index);
        if (!coreRule) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get rule. Index: " << index);
            continue;
        }
        // Each rule is converted into a new object, so a change to a returned rule reaches the
        // core only through EditRule.
        auto rule = MakeRule();
        conversion_->Convert(coreRule, rule);
        rules.push_back(rule);
    }
}

template <class Interface>
void DirectorImpl<Interface>::AddRule(const boost::intrusive_ptr<IRule>& rule) {
    // Comes before the refusal check and the conversion, so that what is checked, put in force and
    // stored is the same path.
    MakeProgramPathPlain(rule);
    RulesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getRuleList)(core_.get());
    if (!list) NotTaken(L"Couldn't get rules list");
    // Asked before a core rule exists, so a refused rule leaves the core's list untouched. The
    // invalid_argument also lets a caller tell a rule that can't be taken from a change that
    // failed, which throws runtime_error.
    const std::wstring refusal = conversion_->Refusal(rule);
    if (!refusal.empty()) {
        CORVANE_NP_LOG(Logger::LevelError, L"Rule refused: " << refusal);
        throw std::invalid_argument("the firewall cannot take the rule: " + StringHelper::ToNarrow(refusal));
    }
    void* coreRule = (*functions_->FwCore_CreateRule)(core_.get(), nullptr);
    if (!coreRule) NotTaken(L"Couldn't create rule");
    // The handle is destroyed on every way out, by return or by exception; the rule in the list
    // does not depend on it.
    const boost::shared_ptr<void> owned(coreRule, [this](void* handle) { DestroyRule(handle); });
    conversion_->Convert(rule, coreRule);
    (*functions_->FwIContainer_FwIRule_Add)(list, coreRule);
    if (!UpdateCore()) NotTaken(nullptr);
    // When the store fails, the reload drops the new rule again, since the store does not have it.
    Keep([&] { options_.SaveRule(rule); }, [this] { ReloadRules(); });
    signals_->rulesChanged();
}

template <class Interface>
void DirectorImpl<Interface>::EditRule(std::int32_t index, const boost::intrusive_ptr<IRule>& rule) {
    MakeProgramPathPlain(rule);
    RulesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getRuleList)(core_.get());
    if (!list) NotTaken(L"Couldn't get rules list");
    const std::int32_t count = (*functions_->FwIContainer_FwIRule_GetCount)(list);
    // index counts from 0, but the message counts from 1 as a person would: with 3 rules, index 3
    // is refused as "no rule 4".
    if (index < 0 || index >= count) {
        CORVANE_NP_LOG(Logger::LevelError, L"Wrong rule index. Index: " << index << L". Count: " << count);
        throw std::out_of_range("the firewall has no rule " + std::to_string(index + 1));
    }
    // Refused before anything changes: the rule in force stays as it is.
    const std::wstring refusal = conversion_->Refusal(rule);
    if (!refusal.empty()) {
        CORVANE_NP_LOG(Logger::LevelError, L"Rule refused: " << refusal);
        throw std::invalid_argument("the firewall cannot take the rule: " + StringHelper::ToNarrow(refusal));
    }
    (*functions_->FwIContainer_FwIRule_Delete)(list, index);
    void* coreRule = (*functions_->FwCore_CreateRule)(core_.get(), nullptr);
    if (!coreRule) NotTaken(L"Couldn't create rule");
    const boost::shared_ptr<void> owned(coreRule, [this](void* handle) { DestroyRule(handle); });
    // The new rule goes in where the old one was taken out, so the other rules keep their places:
    // editing index 1 of A, B, C leaves A, C for a moment and then A, the new B, C.
    conversion_->Convert(rule, coreRule);
    (*functions_->FwIContainer_FwIRule_Insert)(list, coreRule, index);
    if (!UpdateCore()) NotTaken(nullptr);
    Keep([&] { options_.SaveRule(index, rule); }, [this] { ReloadRules(); });
    signals_->rulesChanged();
}

// Rules behind the removed one move up by one place, so an index a caller learned before this call
// may name another rule afterwards.
template <class Interface>
void DirectorImpl<Interface>::RemoveRule(std::int32_t index) {
    RulesLock lock(core_, functions_);
    void* list = (*functions_->FwCore_getRuleList)(core_.get());
    if (!list) NotTaken(L"Couldn't get rules list");
    const std::int32_t count = (*functions_->FwIContainer_FwIRule_GetCount)(list);
    if (index < 0 || index >= count) {
        CORVANE_NP_LOG(Logger::LevelError, L"Wrong rule index. Index: " << index << L". Count: " << count);
        throw std::out_of_range("the firewall has no rule " + std::to_string(index + 1));
    }
    (*functions_->FwIContainer_FwIRule_Delete)(list, index);
    if (!UpdateCore()) NotTaken(nullptr);
    Keep([&] { options_.RemoveRule(index); }, [this] { ReloadRules(); });
    signals_->rulesChanged();
}

template <class Interface>
bool DirectorImpl<Interface>::GetPendingRule(std::wstring& processPath) {
    // The rule is only looked at and stays in the list: repeated calls can name the same program
    // until SetPendingRuleAction has answered for it. processPath is left untouched when nothing
    // waits.
    const auto rule = pendingRules_.Front();
    if (!rule) return false;
    processPath = rule->Process()->Path();
    return true;
}

template <class Interface>
void DirectorImpl<Interface>::SetPendingRuleAction(const std::wstring& processPath, bool allow) {
    const auto rule = pendingRules_.Find(processPath);
    // An answer for a program that is no longer waiting, for instance one given twice, is ignored
    // without an error.
    if (!rule) return;
    rule->Action(allow ? Action::Allow : Action::Deny);
    // Through the interface, as any caller adds a rule; the pending list's mutex is not held meanwhile.
    static_cast<IDirector*>(this)->AddRule(rule);
    // Removed only after AddRule has returned: if that throws, the rule stays pending and can be
    // answered again. It is removed by the rule itself and not by path, as AddRule may have
    // rewritten the path.
    pendingRules_.Remove(rule);
}

// ---- Callbacks ----

template <class Interface>
void DirectorImpl<Interface>::AdapterChangedFct(void* context) {
    // Nothing may unwind into the library's C frames.
    try {
        if (!context) {
            CORVANE_NP_LOG(Logger::LevelError, L"No self");
            return;
        }
        auto* self = static_cast<DirectorImpl*>(context);
        // Set before the handlers run, so a handler that throws or takes long cannot hold up a
        // start-up waiting in CreateFirewall. Later reports set it too, when nobody waits any
        // more, which has no effect.
        self->initializationEvent_->Set();
        self->signals_->adapterChanged();
    } catch (...) {
        CORVANE_NP_LOG(Logger::LevelError, CurrentExceptionText());
    }
}

// The two pointers tell the case: only a new adapter means created, both mean changed, only an old
// one means disabled or removed, and neither means nothing to do. Only creation leads to work;
// after a removal the profile stays in the core and the store, ready for the adapter's return.
template <class Interface>
void DirectorImpl<Interface>::AdapterDiffCallback(void* context, const void* oldAdapter, const void* newAdapter) {
    try {
        if (!context) {
            CORVANE_NP_LOG(Logger::LevelError, L"No self");
            return;
        }
        auto* self = static_cast<DirectorImpl*>(context);
        if (!oldAdapter) {
            if (!newAdapter) return;
            CORVANE_NP_LOG(Logger::LevelInfo, L"Adapter created");
            self->CreateAdapterProfile(newAdapter);
        } else if (newAdapter) {
            CORVANE_NP_LOG(Logger::LevelInfo, L"Adapter settings changed");
        } else {
            CORVANE_NP_LOG(Logger::LevelInfo, L"Adapter disabled/removed");
        }
    } catch (...) {
        CORVANE_NP_LOG(Logger::LevelError, CurrentExceptionText());
    }
}

template <class Interface>
void DirectorImpl<Interface>::UnmatchedTrafficFct(void* context, const void* trafficInfo) {
    try {
        if (!context) {
            CORVANE_NP_LOG(Logger::LevelError, L"No self");
            return;
        }
        static_cast<DirectorImpl*>(context)->OnUnmatchedTraffic(trafficInfo);
    } catch (...) {
        CORVANE_NP_LOG(Logger::LevelError, CurrentExceptionText());
    }
}

// Turns unmatched traffic into a question for the user: the rule goes only to the pending list,
// not into the core. The Allow it is created with decides nothing yet, as SetPendingRuleAction
// overwrites it with the answer before the rule is added.
template <class Interface>
void DirectorImpl<Interface>::OnUnmatchedTraffic(const void* trafficInfo) {
    void* coreRule = nullptr;
    // Scope 2: one rule for the whole program, whatever it sent.
    if (!(*functions_->FwCreateRuleFromTrafficInfo2)(FW_ACTION_ALLOW, FW_RULE_SCOPE_PROGRAM, trafficInfo, &coreRule) ||
        !coreRule) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't create rule from traffic info");
        return;
    }
    // The library's rule is needed only for the conversion and is destroyed at return; what waits
    // in the pending list is the module's own object.
    const boost::shared_ptr<void> owned(coreRule, [this](void* handle) { DestroyRule(handle); });
    auto rule = MakeRule();
    conversion_->Convert(coreRule, rule);
    // A pending rule is shown and answered by its program's path, so one without a path could
    // never be answered properly.
    if (rule->Process()->Path().empty()) return;
    // With the list full, the rule is dropped and no handler is called, since there is nothing new
    // to fetch. Any other outcome signals, also when the program is already waiting.
    if (pendingRules_.Add(rule) == PendingRules::Offer::Full) return;
    signals_->pendingVerdictRuleAvailable();
}

// The member functions are defined in this source file, so code for them exists only for the
// interface named here. Using the template with another one needs a line of its own here, or
// linking fails.
template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
