#pragma once

#include "MarkupFrame/IDocument.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>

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

}  // namespace View
}  // namespace CorvaneDesktop
