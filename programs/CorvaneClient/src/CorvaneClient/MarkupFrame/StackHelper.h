#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "MarkupFrame/IElement.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace MarkupFrame {
namespace Detail {

// An element of a page that holds the frames of child pages (a frame slot or a frame container). A page that is
// missing (a child name without a view) or an element the page does not have leaves the call without effect.
class StackHelper : public boost::enable_shared_from_this<StackHelper> {
  public:
    explicit StackHelper(boost::intrusive_ptr<IElement> element);

    // Adds the page's frame to the element; returns this helper, so that calls chain.
    boost::shared_ptr<StackHelper> Add(const boost::shared_ptr<IClientFactoryObject>& page);
    // Makes the page's frame the one the element shows.
    void Show(const boost::shared_ptr<IClientFactoryObject>& page);

    const boost::intrusive_ptr<IElement>& Element() const { return element_; }

  private:
    boost::intrusive_ptr<IElement> element_;
};

}  // namespace Detail
}  // namespace MarkupFrame
