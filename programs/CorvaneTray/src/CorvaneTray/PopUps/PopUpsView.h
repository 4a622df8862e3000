#pragma once

#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneTray/WindowPage.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneTray {
namespace View {

// The pop-ups: windows that stay until they are answered or closed.

class IThreatsBlocked : public IWindowPage {
  public:
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
    // "#threats-blocked-threats-count".
    virtual void SetThreatsCount(const std::wstring& text) = 0;
};

class INetworkProtectionRule : public IWindowPage {
  public:
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
    virtual boost::signals2::connection OnAllow(const Slot& slot) = 0;
    virtual boost::signals2::connection OnDeny(const Slot& slot) = 0;
    virtual void SetApplicationPath(const std::wstring& path) = 0;
};

// The update offer's content page, inside the update pop-up's "#content-holder": the offer's address as a link
// and the update button. Its action event is the page's ElementAction or the button's click (no page script
// runs, and a notification's action is a click).
class IUpdateContent {
  public:
    typedef boost::function<void()> Slot;
    virtual ~IUpdateContent() = default;
    virtual boost::signals2::connection OnReady(const Slot& slot) = 0;
    virtual boost::signals2::connection OnAction(const Slot& slot) = 0;
    virtual void SetUrl(const std::wstring& address) = 0;
};

class IUpdate : public IWindowPage {
  public:
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
    // Shows the content page in "#content-holder".
    virtual void ShowContent() = 0;
    // Hands the address to the content page when it differs from the one it has.
    virtual void SetUrl(const std::wstring& address) = 0;
};

class ThreatsBlocked : public WindowPage<IThreatsBlocked> {
  public:
    ThreatsBlocked();
    boost::signals2::connection OnClose(const Slot& slot) override { return ConnectClicked(0, slot); }
    void SetThreatsCount(const std::wstring& text) override { SetElementText(L"#threats-blocked-threats-count", text); }
};

class NetworkProtectionRule : public WindowPage<INetworkProtectionRule> {
  public:
    NetworkProtectionRule();
    boost::signals2::connection OnClose(const Slot& slot) override { return ConnectClicked(0, slot); }
    boost::signals2::connection OnAllow(const Slot& slot) override { return ConnectClicked(1, slot); }
    boost::signals2::connection OnDeny(const Slot& slot) override { return ConnectClicked(2, slot); }
    void SetApplicationPath(const std::wstring& path) override {
        SetElementText(L"#network-protection-rule-application-path", path);
    }
};

class UpdateContent : public MarkupFrame::BaseView<MarkupFrame::FrameView, IUpdateContent> {
  public:
    UpdateContent();
    boost::signals2::connection OnReady(const Slot& slot) override { return ConnectLoaded(slot); }
    boost::signals2::connection OnAction(const Slot& slot) override;
    bool ElementAction(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void SetUrl(const std::wstring& address) override;

  private:
    boost::signals2::signal<void()> action_;
};

class Update : public WindowPage<IUpdate> {
  public:
    Update();
    boost::signals2::connection OnClose(const Slot& slot) override { return ConnectClicked(0, slot); }
    void ShowContent() override;
    void SetUrl(const std::wstring& address) override;

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;

  private:
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> content_;
    std::wstring url_;
};

}  // namespace View
}  // namespace CorvaneTray

CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IThreatsBlocked)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::INetworkProtectionRule)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IUpdate)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IUpdateContent)
