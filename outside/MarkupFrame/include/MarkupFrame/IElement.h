#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IDateTimeElement.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/IValueElement.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <string>

namespace MarkupFrame {

class IFrame;

// One element of a page document. Texts are wide; attribute names are narrow (the page files' spelling,
// lower case). Selectors: type ("tr", "*"), "#id", ".class", "[attr]", "[attr=value]" (value bare or quoted),
// descendant ("a b") and child ("a > b") combinators and comma lists. An element stays usable after it has left
// its document (its page is gone, or it was removed); it then belongs to no page and reports no events.
//
// Visibility, the checked state and the disabled state are the attributes "hidden", "checked" and "disabled",
// as page files write them. For the user-interface loop's thread only.
class CORVANE_VISIBLE IElement : public DllHelper::IDllObject {
  public:
    // Holds a page frame in this element (a frame slot or a frame container). The first frame added is the
    // one the element shows until ShowFrame chooses another. A frame of this element's own page, or of a page
    // that holds this page, is refused (logged).
    virtual void AddFrame(const boost::intrusive_ptr<IFrame>& frame) = 0;
    // Makes the frame the one this element shows, adding it when it is not held yet.
    virtual void ShowFrame(const boost::intrusive_ptr<IFrame>& frame) = 0;
    // Loads an address into the element's held frame at that position (in the order the frames were added);
    // false when there is no such frame.
    virtual bool LoadUrl(std::size_t frameIndex, const std::wstring& address) = 0;
    // The text of the element and all its descendants.
    virtual std::wstring GetText() = 0;
    virtual std::string GetTagName() = 0;
    // Replaces the content with this text (never read as markup).
    virtual void SetText(const std::wstring& text) = 0;
    // The content as markup.
    virtual std::wstring GetHtml() = 0;
    // Replaces the content with markup: well-formed markup as written, anything else read as HTML. Markup that
    // would nest the document deeper than 512 levels is refused (a reported problem) and the content stays.
    virtual void SetHtml(const std::wstring& markup) = 0;
    // Empty when the attribute is absent.
    virtual std::wstring GetAttribute(const std::string& name) = 0;
    // Adds the attribute when it is absent.
    virtual void SetAttribute(const std::string& name, const std::wstring& value) = 0;
    virtual void RemoveAttribute(const std::string& name) = 0;
    virtual bool HasAttribute(const std::string& name) = 0;
    // False for a selector that cannot be read (logged).
    virtual bool Matches(const std::wstring& selector) = 0;
    // The first descendant that matches, or empty.
    virtual boost::intrusive_ptr<IElement> QuerySelector(const std::wstring& selector) = 0;
    // Every descendant that matches one of the comma-separated selectors, in document order; never empty, an
    // empty list for an empty text.
    virtual boost::intrusive_ptr<IElementList> QuerySelectorAll(const std::wstring& selectors) = 0;
    virtual boost::intrusive_ptr<IElement> Parent() = 0;
    // Element children only, counted from 0.
    virtual boost::intrusive_ptr<IElement> Child(std::size_t index) = 0;
    virtual std::size_t ChildCount() = 0;
    // Moves the element (from wherever it was) to the end of this element's children; false when the child is
    // this element or one of its ancestors, a page's root, would nest the document too deeply, or holds (in any
    // frame, at any depth) the page it would go into or one that shows that page.
    virtual bool AppendChild(const boost::intrusive_ptr<IElement>& child) = 0;
    // Neither this element nor an ancestor in its document is hidden.
    virtual bool IsVisible() = 0;
    // Show and hide keep the element in its document; true while it is part of a page's document.
    virtual bool Show() = 0;
    virtual bool Hide() = 0;
    virtual bool IsChecked() = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual bool IsDisabled() = 0;
    // A disabled element stays visible and takes no clicks, nor does anything inside it.
    virtual void SetDisabled(bool disabled) = 0;
    // The value of an input, option, button or progress element is its "value" attribute, of a drop-down list
    // its chosen option's value attribute; of any other element its text.
    virtual std::wstring GetValue() = 0;
    virtual void SetValue(const std::wstring& value) = 0;
    // The number a progress element shows (its "value" attribute).
    virtual void SetProgress(double value) = 0;
    virtual double GetProgress() = 0;
    // The facets. A facet of an element that has none is empty; a drop-down list or table inside the element
    // (the first one) serves as the element's own.
    virtual boost::intrusive_ptr<ISelectElement> AsSelect() = 0;
    virtual boost::intrusive_ptr<IDateTimeElement> AsDateTime() = 0;
    virtual boost::intrusive_ptr<IValueElement> AsValue() = 0;
    virtual boost::intrusive_ptr<ITableElement> AsTable() = 0;
    // Takes the element out of its document; false when it had no parent.
    virtual bool Remove() = 0;
    // Asks the page to draw the element again; a page model has nothing to draw.
    virtual void Update() = 0;
};

}  // namespace MarkupFrame
