#pragma once

#include "CorvaneCommon/Visibility.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/TableRequest.h"

#include <boost/intrusive_ptr.hpp>

namespace MarkupFrame {

// The event sink of a page: what the library tells the page's view, always on the user-interface loop's
// thread. Each element argument is a reference the receiver owns. An operation a view does not take up keeps
// its default here, which only lets the element go and, where an answer is expected, answers false (not
// handled). An exception that leaves an operation is logged by the library, which goes on.
class CORVANE_VISIBLE IViewEvent {
  public:
    virtual ~IViewEvent() = default;

    // The page document has loaded: its elements can be used from now on.
    virtual void Ready() {}
    // An element was clicked. A table row has its check mark toggled already; a check box reports its click
    // before it toggles.
    virtual void ButtonClick(boost::intrusive_ptr<IElement> element) {}
    // A link was followed; true when the view took care of it.
    virtual bool HyperlinkClick(boost::intrusive_ptr<IElement> element) { return false; }
    // An element performed its action (a content page asking for what it offers); true when handled.
    virtual bool ElementAction(boost::intrusive_ptr<IElement> element) { return false; }
    // An item of a menu was chosen.
    virtual void MenuItemClick(boost::intrusive_ptr<IElement> element) {}
    // The user chose another option of a drop-down list (or changed a selectable element's state).
    virtual void SelectStateChanged(boost::intrusive_ptr<IElement> element) {}
    // A table asks for rows (see TableRequest).
    virtual void TableDataRequest(boost::intrusive_ptr<IElement> table, TableRequest& request) {}
    // The user changed an input's value.
    virtual void InputChanged(boost::intrusive_ptr<IElement> element) {}
    // An element took the input focus.
    virtual void FocusChanged(boost::intrusive_ptr<IElement> element) {}
};

}  // namespace MarkupFrame
