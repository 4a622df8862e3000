#include "CorvaneTray/PopUps/PopUpsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

namespace CorvaneTray {
namespace View {

ThreatsBlocked::ThreatsBlocked() : WindowPage(L"ThreatsBlocked.htm", {L"#threats-blocked-close"}) {}

NetworkProtectionRule::NetworkProtectionRule()
    : WindowPage(L"NetworkProtectionRule.htm", {L"#network-protection-rule-close", L"#network-protection-rule-allow",
                                                L"#network-protection-rule-deny"}) {}

UpdateContent::UpdateContent()
    : BaseView(L"UpdateContent.htm", {L"#update-content-update"}, MarkupFrame::ClickDispatch::FirstMatch) {
    // The update button's click is the page's action.
    ConnectClicked(0, [this] { action_(); });
}

boost::signals2::connection UpdateContent::OnAction(const Slot& slot) { return action_.connect(slot); }

bool UpdateContent::ElementAction(boost::intrusive_ptr<MarkupFrame::IElement>) {
    action_();
    return true;
}

void UpdateContent::SetUrl(const std::wstring& address) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> link = document->QuerySelector(L"#update-content-link")) {
        link->SetAttribute("href", address);
        link->SetText(address);
    }
}

Update::Update() : WindowPage(L"Update.htm", {L"#update-close"}) {}

void Update::CreateChildren() { content_ = MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(L"UpdateContent"); }

void Update::PlaceChildren() { FindElement(L"#content-holder")->Add(content_); }

void Update::ShowContent() { FindElement(L"#content-holder")->Show(content_); }

void Update::SetUrl(const std::wstring& address) {
    if (address == url_) return;
    if (const auto content = boost::dynamic_pointer_cast<IUpdateContent>(content_)) content->SetUrl(address);
    url_ = address;
}

}  // namespace View
}  // namespace CorvaneTray
