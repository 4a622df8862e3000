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

// Shows a feature switch of a page: the six elements "#<page>-<feature>-<suffix>" (without "<feature>-" when the
// feature word is empty), suffixes on, off, not-installed, not-initialized, enabled and disabled. It hides the four
// the state does not show, then shows its two, so that a switch never shows two states at once; another value
// changes nothing and answers false. Nothing happens before the page has loaded.
bool ShowFeatureSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                       const std::wstring& feature, std::int32_t state);

// Shows a switch of one setting, which has only on and off: on shows the elements "-on" and "-enabled" and hides
// "-off" and "-disabled", off the reverse. It shows before it hides, so that the setting is never without a face.
void ShowOptionSwitch(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const std::wstring& page,
                      const std::wstring& feature, bool on);

}  // namespace View
}  // namespace CorvaneDesktop
