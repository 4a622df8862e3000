#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IElementList.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace MarkupFrame {

// The document of a page frame or window: empty until the page file has loaded, then the page's elements as
// the file writes them (nothing implied: a table's rows are its children, an element stays where it was
// written). For the user-interface loop's thread only.
class CORVANE_VISIBLE IDocument : public DllHelper::IDllObject {
  public:
    // The page's root element ("html"), or empty before the page has loaded.
    virtual boost::intrusive_ptr<IElement> Root() = 0;
    // A new element of that tag, in no document until it is appended somewhere; empty for a tag that is no
    // element name.
    virtual boost::intrusive_ptr<IElement> CreateElement(const std::string& tag) = 0;
    virtual bool IsLoaded() = 0;
    // The first element that matches, or empty (also before the page has loaded).
    virtual boost::intrusive_ptr<IElement> QuerySelector(const std::wstring& selector) = 0;
    // Every element that matches one of the comma-separated selectors, in document order; never empty, an
    // empty list for an empty text.
    virtual boost::intrusive_ptr<IElementList> QuerySelectorAll(const std::wstring& selectors) = 0;
    // The page file loaded into it ("Loading.htm"), empty before LoadPage.
    virtual std::wstring PageFile() = 0;
};

}  // namespace MarkupFrame
