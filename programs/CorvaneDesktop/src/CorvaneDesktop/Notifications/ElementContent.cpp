/*
 * Hands an address to a child page in up to two ways: the child's frame, if there is one, loads
 * it, and a child that implements IContentDocument is told it as well.
 */
#include "CorvaneDesktop/Notifications/ElementContent.h"

#include "MarkupFrame/IFrame.h"

#include <boost/pointer_cast.hpp>

namespace CorvaneDesktop {
namespace View {

void SetElementContent(const boost::intrusive_ptr<MarkupFrame::IElement>& element,
                       const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& child, const std::wstring& content) {
    if (!element || !child) return;
    if (const boost::intrusive_ptr<MarkupFrame::IFrame> frame = child->GetFrame()) frame->LoadUrl(content);
    if (const boost::shared_ptr<IContentDocument> document = boost::dynamic_pointer_cast<IContentDocument>(child))
        document->ShowDocument(content);
}

}  // namespace View
}  // namespace CorvaneDesktop
