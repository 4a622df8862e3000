#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IViewEvent.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace MarkupFrame {

// A page frame: one page file loaded into a document of its own, shown inside an element of another page
// (IElement::AddFrame). Its view is its event sink. When the frame's last holder releases it the sink is
// forgotten, so a view that goes never hears of its page again, even while another page still shows the
// frame. For the user-interface loop's thread only.
class CORVANE_VISIBLE IFrame : public DllHelper::IDllObject {
  public:
    // Loads a page file of the skin ("Loading.htm"). Loading is asynchronous: the file is read and parsed when
    // the loop runs the load, and then the sink's Ready follows. A file that cannot be read or parsed is
    // logged, leaves the document empty and sends no Ready.
    virtual void LoadPage(const std::wstring& pageFile) = 0;
    // The first element of the page that matches. Before the page has loaded it is an element that keeps
    // the calls made on it (frames added and shown, texts, attributes ...) and applies them, in the order they
    // were made, to the element the selector finds once the page has loaded, before Ready; its queries answer
    // as an empty element would. Empty when the loaded page holds no such element.
    virtual boost::intrusive_ptr<IElement> FindElement(const std::wstring& selector) = 0;
    // The view that receives the page's events; a null pointer detaches it.
    virtual void SetEventSink(IViewEvent* sink) = 0;
    // The frame's document, the same object on every call; empty until the page has loaded.
    virtual boost::intrusive_ptr<IDocument> GetDocument() = 0;
    // Records an address as the frame's content (a web page shown in the frame). The page model fetches
    // nothing; the address is what the frame shows.
    virtual void LoadUrl(const std::wstring& address) = 0;
    virtual std::wstring Url() = 0;
};

}  // namespace MarkupFrame
