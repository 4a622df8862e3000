#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "MarkupFrame/IElement.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

// A child page that stands in for the document at an address: the page model fetches nothing and the browser view
// shows no outside content, so the page shows the address it was given and offers it as its own.
class IContentDocument {
  public:
    virtual ~IContentDocument() = default;
    virtual void ShowDocument(const std::wstring& address) = 0;
};

// Loads the address into the frame of the child page held by the element; a child that stands in for the document
// (IContentDocument) is told the address. Nothing happens without the element or the child.
void SetElementContent(const boost::intrusive_ptr<MarkupFrame::IElement>& element,
                       const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& child, const std::wstring& content);

}  // namespace View
}  // namespace CorvaneDesktop
