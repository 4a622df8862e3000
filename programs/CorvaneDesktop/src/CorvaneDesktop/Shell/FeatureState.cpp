/*
 * Draws the on/off switches of a page by showing and hiding elements whose ids are built from
 * page, feature and suffix, and disables the controls and list entries that a refusal forbids. The
 * free functions keep nothing and work on the document they are given. PageStandings remembers,
 * per feature, the last state and refusals and, per control, the enabled flag and refusal, then
 * redraws through those functions. State and refusal can therefore arrive in either order.
 */
#include "CorvaneDesktop/Shell/FeatureState.h"

#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneServiceKernel/WarningRules.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/algorithm/string/split.hpp>

#include <cwchar>

#include <initializer_list>
#include <vector>

namespace CorvaneDesktop {
namespace View {

namespace {

// The comma-separated id selectors of the named elements of one switch.
std::wstring Selectors(const std::wstring& page, const std::wstring& feature,
                       std::initializer_list<const wchar_t*> suffixes) {
    // Page "home", feature "mail" and suffixes "on", "enabled" give
    // "#home-mail-on,#home-mail-enabled"; an empty feature drops its part and its dash, giving
    // "#home-on,#home-enabled".
    const std::wstring prefix = L"#" + page + L"-" + (feature.empty() ? std::wstring() : feature + L"-");
    std::wstring list;
    for (const wchar_t* suffix : suffixes) list += (list.empty() ? L"" : L",") + prefix + suffix;
    return list;
}

}  // namespace

// In each case the hidden and shown lists together name the same six suffixes, so nothing of the
// previous state stays visible; a new suffix has to be added to every case. An unknown state
// returns false before the document is touched.
bool ShowFeatureSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                       const std::wstring& feature, std::int32_t state) {
    std::wstring hidden, shown;
    switch (state) {
        case FeatureState::NotInstalled:
            hidden = Selectors(page, feature, {L"on", L"enabled", L"disabled", L"not-initialized"});
            shown = Selectors(page, feature, {L"off", L"not-installed"});
            break;
        case FeatureState::NotInitialized:
            hidden = Selectors(page, feature, {L"on", L"not-installed", L"enabled", L"disabled"});
            shown = Selectors(page, feature, {L"off", L"not-initialized"});
            break;
        case FeatureState::Enabled:
            hidden = Selectors(page, feature, {L"off", L"not-installed", L"disabled", L"not-initialized"});
            shown = Selectors(page, feature, {L"on", L"enabled"});
            break;
        case FeatureState::Disabled:
            hidden = Selectors(page, feature, {L"on", L"not-installed", L"enabled", L"not-initialized"});
            shown = Selectors(page, feature, {L"off", L"disabled"});
            break;
        default:
            return false;
    }
    MarkupFrame::Detail::PageElements::Hide(document, hidden);
    MarkupFrame::Detail::PageElements::Show(document, shown);
    return true;
}

namespace {

// The control of the way `state` offers refused or offered, with its line.
void OfferWay(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
              const std::wstring& feature, std::int32_t state, const SwitchRefusals& refusals) {
    const std::wstring line = Selectors(page, feature, {L"administrator-only"});
    // Neither of the remaining states can be switched on or off, so there is nothing to refuse,
    // and a line left from an earlier state has to go.
    if (state != FeatureState::Enabled && state != FeatureState::Disabled) {
        MarkupFrame::Detail::PageElements::Hide(document, line);
        return;
    }
    // The element shown for the current state is the one that leads out of it: while the feature
    // is on, "enabled" is subject to the refusal to turn off, and while it is off, "disabled" is
    // subject to the refusal to turn on.
    const bool on = state == FeatureState::Enabled;
    MarkupFrame::Detail::PageElements::OfferUnlessRefused(document,
                                                          Selectors(page, feature, {on ? L"enabled" : L"disabled"}),
                                                          line, on ? refusals.turnOff : refusals.turnOn);
}

}  // namespace

bool ShowFeatureSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                       const std::wstring& feature, std::int32_t state, const SwitchRefusals& refusals) {
    // An unknown state must stop here, since OfferWay would otherwise hide the refusal line of a
    // switch that was left as it stood.
    if (!ShowFeatureSwitch(document, page, feature, state)) return false;
    OfferWay(document, page, feature, state, refusals);
    return true;
}

void ShowOptionSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                      const std::wstring& feature, bool on, const SwitchRefusals& refusals) {
    ShowOptionSwitch(document, page, feature, on);
    // The flag becomes one of the two switchable states, so OfferWay does not take its early
    // return here.
    OfferWay(document, page, feature, on ? FeatureState::Enabled : FeatureState::Disabled, refusals);
}

// Only the four on/off elements are touched; an option has no "not-installed" or "not-initialized"
// face, and such elements would keep their visibility.
void ShowOptionSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                      const std::wstring& feature, bool on) {
    const std::wstring onList = Selectors(page, feature, {L"on", L"enabled"});
    const std::wstring offList = Selectors(page, feature, {L"off", L"disabled"});
    MarkupFrame::Detail::PageElements::Show(document, on ? onList : offList);
    MarkupFrame::Detail::PageElements::Hide(document, on ? offList : onList);
}

void DisableEntries(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& selects,
                    const std::function<bool(long)>& refused) {
    if (!document) return;
    std::vector<std::wstring> lists;
    // The list is split because " option" must follow each selector: in "#a,#b option" the
    // descendant part would apply to "#b" alone, and "#a" would match the list itself.
    boost::split(lists, selects, [](wchar_t c) { return c == L','; });
    for (const std::wstring& select : lists) {
        if (select.empty()) continue;
        const boost::intrusive_ptr<MarkupFrame::IElementList> options = document->QuerySelectorAll(select + L" option");
        if (!options) continue;
        while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next()) {
            const std::wstring value = option->GetAttribute("value");
            wchar_t* end = nullptr;
            const long number = std::wcstol(value.c_str(), &end, 10);
            // Only a value that is a whole number reaches the predicate: "12" parses to its end,
            // "12x" stops at the x, and an empty value, which would parse as 0, is ruled out
            // first. Each option is set either way, so one disabled earlier is enabled again once
            // it is no longer refused.
            option->SetDisabled(!value.empty() && *end == L'\0' && refused(number));
        }
    }
}

// Gives no value when the element is null, is not a select, or has a disabled entry chosen; in
// that last case the list is put back to `shown`, so the page does not display a choice that was
// not taken.
boost::optional<std::int32_t> ChosenEntry(const boost::intrusive_ptr<MarkupFrame::IElement>& list, std::int32_t shown) {
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list ? list->AsSelect() : nullptr;
    if (!select) return boost::none;
    const boost::intrusive_ptr<MarkupFrame::IElement> chosen = list->QuerySelector(L"option[selected]");
    if (chosen && chosen->IsDisabled()) {
        select->SetSelectedValue(shown);
        return boost::none;
    }
    return select->SelectedValue();
}

void RefuseHidingWarnings(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& lists,
                          const std::wstring& items, const std::wstring& line, const std::wstring& refusal) {
    if (!document) return;
    const bool refused = !refusal.empty();
    // An entry's value is the action it asks for.
    DisableEntries(document, lists, [refused](long action) {
        // With an empty refusal this is false for every action, so the call enables entries that
        // an earlier refusal had disabled.
        return refused && CorvaneServiceKernel::WarningRules::Hides(
                              static_cast<CorvaneServiceKernel::NotificationAction::Enum>(action));
    });
    if (!items.empty()) MarkupFrame::Detail::PageElements::SetDisabled(document, items, refused);
    MarkupFrame::Detail::PageElements::SetNote(document, line, line, refusal);
}

void PageStandings::Show(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& feature,
                         const Face& face) const {
    // An option knows only on and off, so any state but Enabled is drawn as off.
    if (face.option)
        ShowOptionSwitch(document, page_, feature, face.state == FeatureState::Enabled, face.refusals);
    else
        ShowFeatureSwitch(document, page_, feature, face.state, face.refusals);
}

void PageStandings::ShowFeature(const boost::intrusive_ptr<MarkupFrame::IDocument>& document,
                                const std::wstring& feature, std::int32_t state) {
    // The entry is made on first use and updated in place afterwards, so refusals set before the
    // first state survive and are drawn now.
    Face& face = faces_[feature];
    face.shown = true;
    face.option = false;
    face.state = state;
    Show(document, feature, face);
}

void PageStandings::ShowOption(const boost::intrusive_ptr<MarkupFrame::IDocument>& document,
                               const std::wstring& feature, bool on) {
    Face& face = faces_[feature];
    face.shown = true;
    face.option = true;
    face.state = on ? FeatureState::Enabled : FeatureState::Disabled;
    Show(document, feature, face);
}

void PageStandings::SetSwitchRefusals(const boost::intrusive_ptr<MarkupFrame::IDocument>& document,
                                      const std::wstring& feature, const SwitchRefusals& refusals) {
    Face& face = faces_[feature];
    face.refusals = refusals;
    // Before the first ShowFeature or ShowOption there is no state to draw; the refusals are only
    // kept until one comes.
    if (face.shown) Show(document, feature, face);
}

// One refusal covers every listed id, but the note belongs to the first: "a,b" gives the selectors
// "#a, #b" and the line "#a-administrator-only". The split yields at least one piece even for
// empty input, so front() is valid.
void PageStandings::SetControlRefusal(const boost::intrusive_ptr<MarkupFrame::IDocument>& document,
                                      const std::wstring& control, const std::wstring& refusal) {
    std::vector<std::wstring> ids;
    boost::split(ids, control, [](wchar_t c) { return c == L','; });
    std::wstring selectors;
    for (const std::wstring& id : ids) selectors += (selectors.empty() ? L"#" : L", #") + id;
    MarkupFrame::Detail::PageElements::OfferUnlessRefused(document, selectors,
                                                          L"#" + ids.front() + L"-administrator-only", refusal);
    for (const std::wstring& id : ids) {
        Control& kept = controls_[id];
        kept.refusal = refusal;
        // Lifting a refusal does not override Enable: a control that was switched off there ends
        // up disabled again.
        if (refusal.empty() && !kept.enabled) MarkupFrame::Detail::PageElements::SetDisabled(document, L"#" + id, true);
    }
}

void PageStandings::Enable(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& control,
                           bool enable) {
    Control& kept = controls_[control];
    kept.enabled = enable;
    // A control is usable only when the page enables it and no refusal stands; enabling a refused
    // one just records the wish, which counts once the refusal is lifted.
    MarkupFrame::Detail::PageElements::SetDisabled(document, L"#" + control, !enable || !kept.refusal.empty());
}

// Expects a single id, as refusals are stored per id even when set for a list, so "a,b" finds
// nothing. The lookup uses find so that asking adds no entry; an unknown control counts as not
// refused.
bool PageStandings::Refused(const std::wstring& control) const {
    const auto found = controls_.find(control);
    return found != controls_.end() && !found->second.refusal.empty();
}

}  // namespace View
}  // namespace CorvaneDesktop
