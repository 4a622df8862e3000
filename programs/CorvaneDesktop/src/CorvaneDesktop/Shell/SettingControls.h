#pragma once

#include "CorvaneDesktop/Shell/ISettingControls.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// What a view does for its ISettingControls, over its page's elements. The page says which setting each element
// is a control of, and the view lists nothing of its own per setting:
// - `setting="<Name>"` on a check box: it shows whether the setting is on, and a click asks for the other state;
//   on a drop-down list: it shows the setting's value among its entries (each entry's value a number), and the
//   choice of another entry asks for it; on any other element with `value="<number>"` (a switch's button): a click
//   asks for that value. `value-in="<attribute>"` on an element of the setting writes the value into that attribute
//   of it (for the page's styling).
// - `ask="<question>"` on a control: the change is asked about first (the presenter's question box).
// - `shown-while="<Name>"` (or `"<Name>=<value>,<value>..."`) on any element: shown only while the setting is on
//   (holds one of those values: a number, or `not-started` while its module has not started, ISettingControls::
//   NotStarted, or `not-installed` while it is not installed, ISettingControls::NotInstalled; the setting is then
//   on for no one), as the service says, whatever a click did meanwhile; the
//   elements shown appear before the others go.
//   `enabled-while` likewise enables the element only then (through the view's `Enable`, which may keep refused what
//   the user's standing refuses).
// - `refused="<what it does>"` on a control: while the service would refuse this user what the control asks for (a
//   list: any of its entries), the control (the entry; a list all of whose entries are refused, too) is disabled, and
//   while it is shown the setting's line, an element with `refusal-of="<Name>"`, says "Only an administrator of this
//   computer can <what it does>." (the words translated); otherwise the line is hidden. A refused entry of a list
//   chosen all the same (as a page's script could) raises nothing, and the list shows the setting's value again.
// Before the page has loaded nothing is there, and every call changes nothing. For the user-interface loop's
// thread only.
class SettingControls {
  public:
    typedef std::function<boost::intrusive_ptr<MarkupFrame::IDocument>()> DocumentOf;
    // Enables or disables an element of `enabled-while` (by default as it is told).
    typedef std::function<void(const boost::intrusive_ptr<MarkupFrame::IElement>& element, bool enabled)> Enable;

    explicit SettingControls(DocumentOf document, Enable enable = {});

    boost::signals2::connection Connect(const ISettingControls::ChangeSlot& slot);
    // A click on a control of a setting raises the change it asks for; false for any other element.
    bool Click(const boost::intrusive_ptr<MarkupFrame::IElement>& element);
    // A list of a setting whose entry the user changed raises its change; false for any other element.
    bool Selected(const boost::intrusive_ptr<MarkupFrame::IElement>& element);

    std::vector<std::string> Names();
    std::vector<std::int64_t> Values(const std::string& setting);
    void Show(const std::string& setting, std::int64_t value);
    void Offer(const std::string& setting, std::int64_t value, bool offered);
    void Bound(const std::string& setting, std::int64_t low, std::int64_t high);
    // What the setting's check box or list shows now; nothing without one.
    std::optional<std::int64_t> Shown(const std::string& setting);

  private:
    // Every element of the page that matches, in page order.
    std::vector<boost::intrusive_ptr<MarkupFrame::IElement>> All(const std::wstring& selector);
    // The value a control asks for at a click: the other state of a check box, a button's own; none for a list.
    static std::optional<std::int64_t> Asks(const boost::intrusive_ptr<MarkupFrame::IElement>& control);
    // Whether the control asks for a value the service would refuse.
    bool IsRefused(const std::string& setting, const boost::intrusive_ptr<MarkupFrame::IElement>& control);
    // The setting's lines, as its shown controls' refusals say.
    void ShowLines(const std::string& setting);

    DocumentOf document_;
    Enable enable_;
    // The value each setting shows, and the values the service would refuse this user.
    std::map<std::string, std::int64_t> shown_;
    std::map<std::string, std::set<std::int64_t>> refusedValues_;
    // The lists this binding disabled because they offer nothing (by id): only those does it enable again, so a
    // list the page itself disabled (e-mail protection's level while the protection is off) stays so.
    std::set<std::wstring> refusedLists_;
    boost::signals2::signal<void(const std::string&, std::int64_t, const std::wstring&)> changed_;
};

}  // namespace View
}  // namespace CorvaneDesktop
