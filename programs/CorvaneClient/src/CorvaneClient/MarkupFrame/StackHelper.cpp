#include "CorvaneClient/MarkupFrame/StackHelper.h"

#include <utility>

namespace MarkupFrame {
namespace Detail {

StackHelper::StackHelper(boost::intrusive_ptr<IElement> element) : element_(std::move(element)) {}

boost::shared_ptr<StackHelper> StackHelper::Add(const boost::shared_ptr<IClientFactoryObject>& page) {
    if (element_ && page) {
        if (boost::intrusive_ptr<IFrame> frame = page->GetFrame()) element_->AddFrame(frame);
    }
    return shared_from_this();
}

void StackHelper::Show(const boost::shared_ptr<IClientFactoryObject>& page) {
    if (!element_ || !page) return;
    if (boost::intrusive_ptr<IFrame> frame = page->GetFrame()) element_->ShowFrame(frame);
}

}  // namespace Detail
}  // namespace MarkupFrame
