#pragma once

#include "CorvaneNetworkProtection/IDirector.h"
#include "CorvaneNetworkProtection/IParameters.h"
#include "DllHelper/Dll.h"
#include "FwFunctions.h"
#include "Options.h"
#include "PendingRules.h"
#include "ProcessHelper/Event.h"
#include "RecordConversion.h"
#include "SignalsImpl.h"

#include <boost/chrono/duration.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <optional>
#include <string>

namespace CorvaneNetworkProtection {
namespace Detail {

// How long the start waits for the firewall's first adapter report before it goes on without it.
boost::chrono::milliseconds AdapterWaitLimit();
void SetAdapterWaitLimitForTesting(boost::chrono::milliseconds limit);

// The firewall module's root object: it owns the firewall library and its core, the store and the pending rules.
// Every change goes to the core first, then FwCore_Update; only when that succeeds is it stored and signalled. The
// core is the source of every read; the store is what the core is rebuilt from at every start.
//
// Threads: the kernel's remote-call threads call the operations, the firewall library's own threads call the
// three callbacks (from FwCreate2 until the core is destroyed). Both serialise on the core's four recursive locks
// (settings, adapters, profiles, rules), each held for a whole operation, store write and signal included; two are
// taken together only as adapters then profiles, or rules then profiles. The pending rules have their own mutex.
// The module starts no thread of its own; destroying the core joins the library's threads.
template <class Interface>
class DirectorImpl : public Interface {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void Enable(bool enable) override;
    bool Enabled() override;
    Action::Enum DefaultAction() override;
    void DefaultAction(Action::Enum action) override;
    void EnableMonitorProcessChanges(bool enable) override;
    bool EnabledMonitorProcessChanges() override;
    void EnableIsc(bool enable) override;
    bool EnabledIsc() override;
    void EnableBlockPortScans(bool enable) override;
    bool EnabledBlockPortScans() override;
    void QueryAdapters(std::int32_t first, std::int32_t limit,
                       std::vector<boost::intrusive_ptr<IAdapter>>& adapters) override;
    void QueryRules(std::int32_t first, std::int32_t limit, std::vector<boost::intrusive_ptr<IRule>>& rules) override;
    boost::intrusive_ptr<IProfile> NewProfile(const std::string& adapterName) override;
    boost::intrusive_ptr<IProfile> Profile(const std::string& adapterName) override;
    void Profile(const boost::intrusive_ptr<IProfile>& profile) override;
    boost::intrusive_ptr<IRule> NewRule() override;
    void AddRule(const boost::intrusive_ptr<IRule>& rule) override;
    bool GetPendingRule(std::wstring& processPath) override;
    void SetPendingRuleAction(const std::wstring& processPath, bool allow) override;
    void EditRule(std::int32_t index, const boost::intrusive_ptr<IRule>& rule) override;
    void RemoveRule(std::int32_t index) override;
    boost::intrusive_ptr<INetwork> NewNetwork() override;
    boost::intrusive_ptr<IPortRange> NewPortRange() override;
    std::wstring RuleRefusal(const boost::intrusive_ptr<IRule>& rule) override { return conversion_->Refusal(rule); }
    std::wstring ProfileRefusal(const boost::intrusive_ptr<IProfile>& profile) override {
        return conversion_->Refusal(profile);
    }

    // The library's callbacks; the context is the director.
    static void AdapterChangedFct(void* context);
    static void AdapterDiffCallback(void* context, const void* oldAdapter, const void* newAdapter);
    static void UnmatchedTrafficFct(void* context, const void* trafficInfo);

  private:
    typedef Options::Settings Settings;

    void StartUp();
    void CreateInitializationEvent();
    void CreateFirewall();
    std::int64_t AdaptersCount();
    void ApplySettings();
    void CreateRules();
    bool UpdateCore();
    void TearDown();

    void CreateAdapterProfile(const void* adapter);
    void OnUnmatchedTraffic(const void* trafficInfo);

    // Name readers: empty, and logged when the second call fails.
    std::string AdapterName(const void* adapter);
    std::wstring AdapterFriendlyName(const void* adapter);
    std::wstring AdapterDescription(const void* adapter);
    std::string ProfileAdapterName(const void* profile);
    const void* FindProfile(const std::string& adapterName);
    const void* FindProfile(const std::string& adapterName, void* list);
    // The index of the adapter's profile in the list, or -1.
    std::int32_t FindProfileIndex(const std::string& adapterName, void* list);
    void DestroyRule(void* coreRule);
    // Runs `save`; when the store refuses the change (a full disk), `revert` puts the core back to what is stored,
    // so what is in force is what the next start rebuilds, and the failure is thrown on to the caller, the signal
    // never raised.
    template <class Save, class Revert>
    void Keep(Save save, Revert revert);
    // A change the core did not take (its update failed, or it gave no object): logged (`what`, unless it was
    // already), then thrown to the caller.
    [[noreturn]] void NotTaken(const wchar_t* what);
    // Makes the record's profile in the core and adds it to the list: the owner of the core's object, which goes
    // with it, or empty (logged) when the core made none.
    boost::shared_ptr<void> AddCoreProfile(void* list, const boost::intrusive_ptr<IProfile>& profile);
    // The core's rules again from the store, after a rule change the store refused.
    void ReloadRules();
    // The adapter's profile in the core again from the store (or the default one where none is stored), after a
    // profile the store refused.
    void RestoreProfile(const std::string& adapterName);
    // Hands a switch to the core through `apply`; once the core applied it, the store keeps it and the signal
    // tells. A switch the core or the store refuses goes back to its stored value and is thrown.
    template <class Row, class Value, class Signal, class Apply>
    void KeepAndSignal(Value value, Signal& signal, Apply apply);

    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::shared_ptr<DllHelper::Dll> library_;
    boost::shared_ptr<FwFunctions> functions_;
    boost::shared_ptr<void> core_;
    std::optional<RecordConversion> conversion_;
    Options options_;
    std::unique_ptr<ProcessHelper::Event> initializationEvent_;
    PendingRules pendingRules_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
