#pragma once

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"
#include "RCF/Interface.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

namespace Detail {

// Whether a row's Who word, as far as the program can tell, asks for an administrator to give the setting `value`
// while the service holds `held`: a switch turned off (`AdministratorIf(SwitchesOff)`), turned on (`SwitchesOn`), an
// action on a detection that leaves the detected file where it is (`LeavesDetections`, by the rule the guard reads), a
// level below the one in force (`LowersLevel`), a period longer than the one in force (`LengthensPeriod`), a scan type
// but the full scan and the one in force (`ScansLess`), an interval of automatic updates longer than the one in force
// (`LengthensInterval`). Any other condition (a set every user's scans read) is the service's to judge, and its
// refusal is told where the user acted.
bool AdministratorNeededFor(const char* who, std::int64_t value, std::int64_t held);

}  // namespace Detail

// The one binding of a page's controls to settings by name (View::ISettingControls, whose page names each control's
// setting) over a module's table of them (`Rows`, CorvaneCommon::Settings::List) and the connection `Connection` of
// the interface whose methods the table makes; `Key...` is what those methods take before the value (the scanner's
// scan type), given once. For each setting the page has a control of, it
// - reads the value (each on its own: one that cannot be read keeps only its own control as it was, logged under
//   `readFunction`) and shows it;
// - writes the user's choice through the guarded change, told as a protected change is told (a refusal, a store
//   that failed: ContainProtectedChange under `changeFunction`), and shows the service's value again after a change
//   that was not made;
// - offers each value the page's controls ask for (a switch's states, a list's entries) only when this user's
//   standing lets it (CorvaneCommon::CallerStanding over the change's row), so a control the service would refuse is
//   disabled, and the page's line says who may (View::SettingControls);
// - shows the bound of a value the user types;
// - follows the row's callback (Announce): a callback that carries the value shows it, one that carries the key reads
//   the page's settings again when the key is this binding's.
// What a page asks beyond that is its own, never a setting's (Page): switches that show their module (or their part
// of it) not installed or not started yet, callbacks that read their setting, or all the page's, again, a rule for
// which changes are sent now, what a control was shown (the page's log of it), the words of a refusal of an
// administrator's setting, and one read of all the page's settings together (ReadTogether). A presenter holds one as
// a member and attaches it at each load of its page. For the user-interface loop's thread only; the slots it connects
// do nothing once it is gone.
template <class Connection, class Rows, class... Key>
class SettingBinding {
  public:
    using Stub = typename Connection::Stub;
    using Interface = typename Stub::RcfInterface;

    SettingBinding(const char* readFunction, const char* changeFunction, Key... key)
        : readFunction_(readFunction), changeFunction_(changeFunction), key_(key...) {}

    // The page's step before a change the user asked for: it asks the control's question (its words, empty for none)
    // or does what the page does first, and runs `made` when the change is to be sent.
    typedef std::function<void(const std::string& setting, std::int64_t value, const std::wstring& question,
                               std::function<void()> made)>
        Before;

    // What a page asks of its binding beyond the rows, for all its settings alike.
    struct Page {
        // Whether the module has started, asked before each switch (a setting of type bool) is read: one that has not
        // shows its face for that (View::ISettingControls::NotStarted) and its value is not asked. None: the
        // switches are read at once.
        std::function<bool(Stub&)> started;
        // Whether the module is installed, asked before `started`: one that is not shows its face for that
        // (View::ISettingControls::NotInstalled) and nothing more is asked. None: installed.
        std::function<bool(Stub&)> installed;
        // A switch's own question whether its part of the module has started, by the setting's name in the table,
        // asked in its place of `started` (each part of web protection has its engine of its own). Not for a page
        // that reads its settings together.
        std::map<std::string, std::function<bool(Stub&)>> startedOf;
        // A row's callback reads its setting again (the switch's module may have stopped meanwhile) rather than show
        // what it carries.
        bool readOnCallback = false;
        // Likewise, but the callback of a setting the page shows reads every setting the page shows again: what
        // the page shows of one rests on the others (a part of a module drawn beside the whole).
        bool readAllOnCallback = false;
        // Whether a change the user asked for is sent now, given the setting's name in the table and the value,
        // asked over the same connection right before the change and told as it is when it fails: no drops the
        // change silently, and the control keeps what it shows (a part switched on only while the whole is on).
        // None: every change is sent.
        std::function<bool(Stub&, const std::string& setting, std::int64_t value)> sends;
        // The words a refusal of a setting only an administrator may change (a row of Who `Administrator`) is told
        // in; none: those of a lowered protection (ProtectedChangeRefusalText), as for every other refusal.
        std::function<std::wstring()> administratorRefusal;
        // Told each value a control of the page is shown (a value, NotStarted or NotInstalled), by the setting's name
        // on the page, after it is drawn: the page's log of what a switch shows. None: nothing is told.
        std::function<void(const std::string& setting, std::int64_t shown)> shown;
        // What the page's controls put before each of this table's names (`GamingMode.` for
        // `setting="GamingMode.Enabled"`), where one page binds several modules' tables, one binding each, whose
        // names would otherwise meet; none: the rows' names as they stand.
        std::string prefix;
    };

    // Connects the view's changes to the service and the rows' callbacks to the view; the connections go into `keep`,
    // which the presenter drops at the page's next load. `before` comes before every change; without it a change is
    // sent at once, and one whose control asks a question is not made.
    void Attach(const boost::shared_ptr<View::ISettingControls>& view,
                std::vector<boost::signals2::scoped_connection>& keep, Before before = {}, Page page = {}) {
        view_ = view;
        before_ = std::move(before);
        page_ = std::move(page);
        const std::weak_ptr<int> alive = alive_;
        keep.emplace_back(view->ConnectSettingChanged(
            [this, alive](const std::string& setting, std::int64_t value, const std::wstring& question) {
                if (!alive.lock()) return;
                if (!before_) {
                    if (question.empty()) Change(setting, value);
                    return;
                }
                before_(setting, value, question, [this, alive, setting, value] {
                    if (alive.lock()) Change(setting, value);
                });
            }));
        const auto callBack = Connection::Instance()->CallBack();
        if (!callBack) return;
        std::set<std::string> followed;
        CorvaneCommon::Settings::ForEach(Rows(), [&](auto row) {
            using Row = decltype(row);
            // Rows told by one callback follow it once: a callback that names the key reads every row again.
            if (!followed.insert(Row::announce).second) return;
            keep.emplace_back(Row::Follow(*callBack, [this, alive](const auto& told) {
                if (!alive.lock()) return;
                if constexpr (sizeof...(Key) > 0) {
                    if (told == std::get<0>(key_)) Refresh();
                } else if (together_ && page_.readOnCallback) {
                    // What the page makes of its settings together may rest on any of them.
                    Refresh();
                } else if (page_.readOnCallback || page_.readAllOnCallback) {
                    // Only a setting the page shows is read: the table's others are other pages'.
                    const boost::shared_ptr<View::ISettingControls> view = view_.lock();
                    const std::vector<std::string> bound = view ? view->BoundSettings() : std::vector<std::string>();
                    if (std::find(bound.begin(), bound.end(), Named<Row>()) == bound.end()) return;
                    if (page_.readAllOnCallback)
                        Refresh();
                    else
                        ReadAgain<Row>();
                } else {
                    Show<Row>(told);
                }
            }));
        });
    }

    // The page reads all its settings in one round trip: `read` asks the service once for `Whole` (a structure with a
    // member of each setting's name, CorvaneCommon::Settings rows' Of), `started` says from it whether the switches'
    // module has started (Page::started's question, answered in the same trip), and `then` does what the page makes
    // of the settings together. Every read of the binding is then that one: its refresh, and its reading again after
    // a change that was not made or a callback.
    template <class Whole>
    void ReadTogether(std::function<void(Stub&, Whole&)> read, std::function<bool(const Whole&)> started,
                      std::function<void(const Whole&)> then) {
        together_ = [this, read, started, then](Stub& client) {
            Whole whole;
            read(client, whole);
            const bool running = !started || started(whole);
            const boost::shared_ptr<View::ISettingControls> view = view_.lock();
            const std::vector<std::string> bound = view ? view->BoundSettings() : std::vector<std::string>();
            CorvaneCommon::Settings::ForEach(Rows(), [&](auto row) {
                using Row = decltype(row);
                if (std::find(bound.begin(), bound.end(), Named<Row>()) == bound.end()) return;
                if constexpr (std::is_arithmetic_v<typename Row::Value> || std::is_enum_v<typename Row::Value>) {
                    if (std::is_same_v<typename Row::Value, bool> && !running)
                        ShowNotRunning<Row>(View::ISettingControls::NotStarted);
                    else
                        Show<Row>(static_cast<typename Row::Value>(Row::Of(whole)));
                }
            });
            if (then) then(whole);
        };
    }

    // Reads and shows every setting the page has a control of, in the table's order (or all at once, ReadTogether).
    void Refresh() {
        const boost::shared_ptr<View::ISettingControls> view = view_.lock();
        if (!view) return;
        if (together_) {
            ContainRemoteFailure(readFunction_, [this] {
                if (const auto client = Connection::Instance()->Client()) together_(*client);
            });
            return;
        }
        const std::vector<std::string> bound = view->BoundSettings();
        CorvaneCommon::Settings::ForEach(Rows(), [&](auto row) {
            using Row = decltype(row);
            if (std::find(bound.begin(), bound.end(), Named<Row>()) == bound.end()) return;
            ReadOne<Row>();
        });
    }

  private:
    // The setting's name as the page's controls give it.
    template <class Row>
    std::string Named() const {
        return page_.prefix + Row::name;
    }

    template <class Row>
    void Show(const typename Row::Value& value) {
        const boost::shared_ptr<View::ISettingControls> view = view_.lock();
        if (!view) return;
        if constexpr (std::is_arithmetic_v<typename Row::Value> || std::is_enum_v<typename Row::Value>) {
            const auto number = static_cast<std::int64_t>(value);
            view->ShowSetting(Named<Row>(), number);
            Offer<Row>(*view, number);
            if (page_.shown) page_.shown(Named<Row>(), number);
        }
    }

    // A switch's face of a module not started or not installed (`face`), with no value of its own.
    template <class Row>
    void ShowNotRunning(std::int64_t face) {
        const boost::shared_ptr<View::ISettingControls> view = view_.lock();
        if (!view) return;
        view->ShowSetting(Named<Row>(), face);
        Offer<Row>(*view, face);
        if (page_.shown) page_.shown(Named<Row>(), face);
    }

    // Each value the page's controls ask for (a switch's states, a list's entries), as the change's row and this
    // user's standing let it be asked for from the value `held` now.
    template <class Row>
    void Offer(View::ISettingControls& view, std::int64_t held) {
        using Change = RCF::MethodWithId<Interface, Row::setId>;
        for (const std::int64_t asked : view.SettingValues(Named<Row>()))
            view.OfferSetting(Named<Row>(), asked,
                              CorvaneCommon::CallerStanding::MayCall<Change>(
                                  Detail::AdministratorNeededFor(Row::whoText, asked, held)));
    }

    // Reads and shows one setting on its own: a switch after the page's question whether its module has started.
    template <class Row>
    void ReadOne() {
        ContainRemoteFailure(readFunction_, [this] {
            const auto client = Connection::Instance()->Client();
            if (!client) return;
            if constexpr (std::is_same_v<typename Row::Value, bool>) {
                if (page_.installed && !page_.installed(*client))
                    return ShowNotRunning<Row>(View::ISettingControls::NotInstalled);
                const auto own = page_.startedOf.find(Row::name);
                const auto& started = own != page_.startedOf.end() ? own->second : page_.started;
                if (started && !started(*client)) return ShowNotRunning<Row>(View::ISettingControls::NotStarted);
            }
            Show<Row>(std::apply([&](const Key&... key) { return Row::Read(*client, key...); }, key_));
        });
    }

    void Change(const std::string& setting, std::int64_t value) {
        CorvaneCommon::Settings::ForEach(Rows(), [&](auto row) {
            using Row = decltype(row);
            if (setting != Named<Row>()) return;
            if constexpr (std::is_arithmetic_v<typename Row::Value> || std::is_enum_v<typename Row::Value>) {
                // A list shows the user's choice at once; while the change waits for the PIN it shows what the
                // service holds, and the service's own report brings the choice once the change is made.
                if constexpr (!std::is_same_v<typename Row::Value, bool>)
                    if (std::string_view(Row::lockText) != "Direct")
                        ContainRemoteFailure(readFunction_, [this] {
                            const auto pin = CorvaneCommon::PinCodeServer::Instance()->Client();
                            if (pin && pin->Enabled() && !pin->PinCodeConfirmed()) ReadAgain<Row>();
                        });
                const auto write = [&] {
                    const auto client = Connection::Instance()->Client();
                    if (!client) return;
                    if (page_.sends && !page_.sends(*client, Row::name, value)) return;
                    const auto given = static_cast<typename Row::Value>(value);
                    std::apply([&](const Key&... key) { Row::Write(*client, key..., given); }, key_);
                };
                const bool made = page_.administratorRefusal && std::string_view(Row::whoText) == "Administrator"
                                      ? ContainProtectedChange(changeFunction_, write, page_.administratorRefusal())
                                      : ContainProtectedChange(changeFunction_, write);
                // What the service holds, where the control may show what the user asked for.
                if (!made) ReadAgain<Row>();
            }
        });
    }

    template <class Row>
    void ReadAgain() {
        if (together_)
            Refresh();
        else
            ReadOne<Row>();
    }

    const char* const readFunction_;
    const char* const changeFunction_;
    const std::tuple<Key...> key_;
    boost::weak_ptr<View::ISettingControls> view_;
    Before before_;
    Page page_;
    // The page's one read of all its settings, when it has one.
    std::function<void(Stub&)> together_;
    // What the slots look at before they touch the binding.
    const std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
