#pragma once

#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "Rpc/CallerView.h"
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

extern template class Detail::SignalsEmiterImpl<RpcEmailProtectionImplData>;

// The server object of IRpcEmailProtection: e-mail protection's switch, the anti-spam level (reached only through
// the e-mail protection module, which holds the anti-spam engine it was made with), the interface language, and
// the sender safe list. Reads go to the module on every call; the switch, the level and the safe list's changes
// wait for the PIN lock, and switching protection off is refused to a caller outside the administrators first.
// The modules' six signals go to every recorded program, but an element's addition and change only to those whose
// user may see the element.
//
// Whose the safe list's elements are: each keeps the user who added it (root's for the elements from before owners
// were kept). An administrator sees and changes every element; any other user sees only its own, in the pages, the
// count, the single lookup and ElementInWhiteList, and changes or removes only its own: a request naming another
// user's element is refused whole (13), and the queued change checks the owners again when it runs.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker, the
// relays on whichever module thread raised the signal. The connections change only in AttachSignals (before the
// object serves, and again on the kernel's thread that created the module late).
class RpcEmailProtection final : public Detail::SignalsEmiterImpl<RpcEmailProtectionImplData>,
                                 public RpcEmailProtectionImplData,
                                 public boost::enable_shared_from_this<RpcEmailProtection> {
  public:
    // The most safe-list elements one QueryWhiteList gives, whatever the program asks (the safe list's page): a reply
    // stays far below the frame limit.
    static constexpr std::uint64_t MaxElementsPerQuery =
        CorvaneCommon::BoundOf(CorvaneCommon::UserStore::SafeList).pageRows;

    RpcEmailProtection();
    ~RpcEmailProtection();

    // Connects the modules' signals to the callbacks, each replacing its earlier connection; nothing without the
    // e-mail protection module.
    void AttachSignals();
    // Takes the module set, attaches and tells the connected programs whether the module is there.
    void SetModules(boost::shared_ptr<Modules> modules);

    bool Installed();
    bool Initialized();
    // The switch's and the level's setters and getters, made from the module's table (CorvaneEmailProtection/
    // Settings.h) over ReadSetting and WriteSetting.
    CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_BODIES, _)
    void CurrentLocale(std::int32_t locale);
    void QueryWhiteList(std::uint64_t offset, std::uint64_t limit, std::vector<WhiteListElement>& elements);
    std::uint64_t WhiteListElementsCount();
    void QueryWhiteListElement(std::uint64_t id, WhiteListElement& element);
    void UpdateWhiteListElement(const WhiteListElement& element);
    void AddToWhiteList(const WhiteListElement& element);
    void RemoveFromWhiteList(const std::vector<std::uint64_t>& ids);

    // The rows' conditions (IRpcEmailProtection.h): a lower level than the one in force; elements that are the
    // caller's own (an id the list does not hold changes nothing, so it is no other user's element either); what the
    // caller's senders hold.
    bool LowersLevel(CorvaneAntiSpam::ProtectionLevel::Enum level);
    bool OwnsElement(const Detail::CallerIdentity& caller, const WhiteListElement& element) const;
    bool OwnsElements(const Detail::CallerIdentity& caller, const std::vector<std::uint64_t>& ids) const;
    Detail::QuotaUse OwnSenders(const Detail::CallerIdentity& caller, const WhiteListElement& element) const;
    bool ElementInWhiteList(const WhiteListElement& element);

  private:
    boost::intrusive_ptr<CorvaneEmailProtection::IDirector> Director() const;
    boost::intrusive_ptr<CorvaneEmailProtection::IOptions> Options() const;
    boost::intrusive_ptr<CorvaneEmailProtection::IWhiteList> WhiteList() const;
    // The settings' reads through the module's director, and their changes, or "feature not available" (39)
    // without it. The level is the anti-spam engine's that e-mail protection was made with, never the module set's:
    // without e-mail protection it is neither read nor set.
    CORVANE_SETTINGS_THROUGH(Director(), "e-mail protection")
    // The elements of the list the viewer may see, in id order.
    std::vector<boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>> Visible(
        const Detail::Viewer& viewer) const;
    // Sends an element's addition or change to the programs whose user may see that element.
    template <class Callback>
    void EmitForElement(std::uint64_t id, const Send& send);

    // One a setting of the table, in row order: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
    boost::signals2::scoped_connection whiteListElementAdded_;
    boost::signals2::scoped_connection whiteListElementsRemoved_;
    boost::signals2::scoped_connection whiteListElementUpdated_;
    boost::signals2::scoped_connection whiteListCleared_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(EmailProtection)
