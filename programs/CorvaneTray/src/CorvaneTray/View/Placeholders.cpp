/*
 * Registers, under the names PlaceholderPages lists, a view that has no frame and ignores its
 * factory, so that a page can be created under such a name without any window behind it.
 */
#include "CorvaneTray/View/Placeholders.h"

#include "MarkupFrame/DestroyNotify.h"
#include "MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneTray {
namespace View {

namespace {

class Placeholder : public MarkupFrame::DestroyNotify<MarkupFrame::IClientFactoryObject> {
  public:
    void Initialise(boost::intrusive_ptr<MarkupFrame::IFactory>) override {}
    // Null is the normal answer here, so code that takes a page's frame must test it.
    boost::intrusive_ptr<MarkupFrame::IFrame> GetFrame() override { return nullptr; }
};

}  // namespace

const std::vector<std::wstring>& PlaceholderPages() {
    static const std::vector<std::wstring> pages = {L"ThreatsBlocked", L"Update", L"NetworkProtectionRule"};
    return pages;
}

void RegisterPlaceholders() {
    for (const std::wstring& page : PlaceholderPages())
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(page,
                                                                  [] { return boost::make_shared<Placeholder>(); });
}

}  // namespace View
}  // namespace CorvaneTray
