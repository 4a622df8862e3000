#pragma once

#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace CorvaneDesktop {
namespace View {

// The state a protection switch shows, as every protection page and the dashboard hand it to their views.
struct FeatureState {
    enum Enum : std::int32_t { NotInstalled = 1, NotInitialized = 2, Enabled = 3, Disabled = 4 };
};

// What a switch's line says for each way of the switch the user's standing refuses, by the switch's row
// (CorvaneCommon::CallerStanding::TurnRefusal): "Only an administrator of this computer can turn off web protection.";
// empty for a way the user may take.
struct SwitchRefusals {
    std::wstring turnOff;
    std::wstring turnOn;
};

// Shows a feature switch of a page: the six elements "#<page>-<feature>-<suffix>" (without "<feature>-" when the
// feature word is empty), suffixes on, off, not-installed, not-initialized, enabled and disabled. It hides the four
// the state does not show, then shows its two, so that a switch never shows two states at once; another value
// changes nothing and answers false. Nothing happens before the page has loaded.
bool ShowFeatureSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                       const std::wstring& feature, std::int32_t state);
// The same for a switch whose ways the user's standing may refuse: the control of the way the state offers ("-enabled"
// turns it off, "-disabled" turns it on) is disabled while that way is refused, with its line ("-administrator-only")
// saying who may and what the switch changes; the line is hidden while the shown way is the user's to take, or none.
bool ShowFeatureSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                       const std::wstring& feature, std::int32_t state, const SwitchRefusals& refusals);

// Shows a switch of one setting, which has only on and off: on shows the elements "-on" and "-enabled" and hides
// "-off" and "-disabled", off the reverse. It shows before it hides, so that the setting is never without a face.
void ShowOptionSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                      const std::wstring& feature, bool on);
// The same with the user's standing, as for a feature switch.
void ShowOptionSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                      const std::wstring& feature, bool on, const SwitchRefusals& refusals);

// Each entry of the drop-down lists `selects` (selectors joined by ",") disabled when `refused` says so of its value
// (its "value" attribute read as a number), offered otherwise; an entry without a number is offered. Nothing happens
// before the page has loaded.
void DisableEntries(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& selects,
                    const std::function<bool(long)>& refused);
// The value of the entry chosen in the drop-down list `list`; none for a disabled entry (not the user's to choose,
// though a page's script could choose it), the list then showing the entry of value `shown` again, nor without a list.
boost::optional<std::int32_t> ChosenEntry(const boost::intrusive_ptr<MarkupFrame::IElement>& list, std::int32_t shown);

// The ways to hide a warning that protection is down, as this user's standing refuses them (`refusal`, who may, by
// the notification center's Action row; empty: every way offered): the entries of the lists `lists` whose actions
// hide a warning (CorvaneServiceKernel::WarningRules::Hides, by the entries' values) and the menu items `items` are
// disabled, and the line `line` says who may. The page names the lists and items of the warnings of protection down
// (WarningRules::ReportsProtectionDown).
void RefuseHidingWarnings(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& lists,
                          const std::wstring& items, const std::wstring& line, const std::wstring& refusal);

// What a page whose controls the user's standing may refuse takes from its presenter (the view keeps it in a
// PageStandings): the refusals of a switch ("<feature>" of "#<page>-<feature>-...") and of a control ("#<control>").
class IStandings {
  public:
    virtual ~IStandings() = default;
    virtual void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) = 0;
    // `control`: one id, or several ("a,b") that the first's line speaks for.
    virtual void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) = 0;
};

// What the user's standing refuses on one page, kept by the page's view so that every state the page shows offers only
// what the user may do: a control a row refuses ("#<control>") is disabled whatever else would enable it, with its
// line ("#<control>-administrator-only") saying who may; a switch of the page ("#<page>-<feature>-...") offers only
// the ways the user may take, as ShowFeatureSwitch with refusals does. The presenter hands the refusals over from the
// rows (SwitchRefusalsOf, CallerStanding); the view shows its states through this object. For the user-interface
// loop's thread only.
class PageStandings {
  public:
    explicit PageStandings(std::wstring page) : page_(std::move(page)) {}

    // A feature switch in one of its four states, or a setting's switch on or off.
    void ShowFeature(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& feature,
                     std::int32_t state);
    void ShowOption(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& feature, bool on);
    // What the switch's line says for each way refused; the switch is shown again in its last state.
    void SetSwitchRefusals(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& feature,
                           const SwitchRefusals& refusals);

    // The control refused (`refusal`, who may) or offered again; offered, it is as the page's own Enable left it.
    // `control` may name several, "a,b": one line, the first's, says it for them all.
    void SetControlRefusal(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& control,
                           const std::wstring& refusal);
    // The page's own enabling of a control, never past a refusal.
    void Enable(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& control, bool enable);
    bool Refused(const std::wstring& control) const;

  private:
    struct Face {
        bool shown = false;
        bool option = false;
        std::int32_t state = 0;
        SwitchRefusals refusals;
    };
    struct Control {
        bool enabled = true;
        std::wstring refusal;
    };
    void Show(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& feature,
              const Face& face) const;

    std::wstring page_;
    std::map<std::wstring, Face> faces_;
    std::map<std::wstring, Control> controls_;
};

}  // namespace View
}  // namespace CorvaneDesktop
