#pragma once

#include "CorvaneTray/WindowPage.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneTray {
namespace View {

// The balloon pages: each a window of its own, shown by its presenter's balloon display.

class IScanStartedBaloon : public IWindowPage {
  public:
    virtual boost::signals2::connection OnViewDetails(const Slot& slot) = 0;
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
    // "#scan-started-baloon-text", the title.
    virtual void SetText(const std::wstring& text) = 0;
    // "#scan-started-baloon-body", the sentence under it.
    virtual void SetBody(const std::wstring& text) = 0;
};

class IThreatDetectedBaloon : public IWindowPage {
  public:
    virtual boost::signals2::connection OnViewDetails(const Slot& slot) = 0;
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
};

// The real-time protection balloon and its error balloon: a title and a path line.
class IRealTimeProtectionBaloon : public IWindowPage {
  public:
    virtual boost::signals2::connection OnTextClick(const Slot& slot) = 0;
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetPath(const std::wstring& path) = 0;
};

class IRealTimeProtectionBaloonError : public IRealTimeProtectionBaloon {};

class IActiveVirusControlBalloon : public IWindowPage {
  public:
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
    virtual void SetDescription(const std::wstring& text) = 0;
    virtual void SetPath(const std::wstring& path) = 0;
};

// The notice and promotion balloons carry their own texts.
class INoticeBalloon : public IWindowPage {
  public:
    virtual boost::signals2::connection OnViewDetails(const Slot& slot) = 0;
    virtual boost::signals2::connection OnClose(const Slot& slot) = 0;
};

class IPromotionBalloon : public INoticeBalloon {};

class ScanStartedBaloon : public WindowPage<IScanStartedBaloon> {
  public:
    ScanStartedBaloon();
    boost::signals2::connection OnViewDetails(const Slot& slot) override { return ConnectClicked(0, slot); }
    boost::signals2::connection OnClose(const Slot& slot) override { return ConnectClicked(1, slot); }
    void SetText(const std::wstring& text) override { SetElementText(L"#scan-started-baloon-text", text); }
    void SetBody(const std::wstring& text) override { SetElementText(L"#scan-started-baloon-body", text); }
};

class ThreatDetectedBaloon : public WindowPage<IThreatDetectedBaloon> {
  public:
    ThreatDetectedBaloon();
    boost::signals2::connection OnViewDetails(const Slot& slot) override { return ConnectClicked(0, slot); }
    boost::signals2::connection OnClose(const Slot& slot) override { return ConnectClicked(1, slot); }
};

// Both real-time protection pages: the same elements under each page's prefix.
template <class Interface>
class RealTimeProtectionPage : public WindowPage<Interface> {
  public:
    RealTimeProtectionPage(const std::wstring& page, const std::wstring& prefix)
        : WindowPage<Interface>(page + L".htm", {prefix + L"-text", prefix + L"-close"}), prefix_(prefix) {}
    boost::signals2::connection OnTextClick(const IWindowPage::Slot& slot) override {
        return this->ConnectClicked(0, slot);
    }
    boost::signals2::connection OnClose(const IWindowPage::Slot& slot) override {
        return this->ConnectClicked(1, slot);
    }
    void SetText(const std::wstring& text) override { this->SetElementText(prefix_ + L"-text", text); }
    void SetPath(const std::wstring& path) override { this->SetElementText(prefix_ + L"-path", path); }

  private:
    const std::wstring prefix_;
};

class RealTimeProtectionBaloon : public RealTimeProtectionPage<IRealTimeProtectionBaloon> {
  public:
    RealTimeProtectionBaloon();
};

class RealTimeProtectionBaloonError : public RealTimeProtectionPage<IRealTimeProtectionBaloonError> {
  public:
    RealTimeProtectionBaloonError();
};

class ActiveVirusControlBalloon : public WindowPage<IActiveVirusControlBalloon> {
  public:
    ActiveVirusControlBalloon();
    boost::signals2::connection OnClose(const Slot& slot) override { return ConnectClicked(0, slot); }
    void SetDescription(const std::wstring& text) override {
        SetElementText(L"#active-virus-control-balloon-description", text);
    }
    void SetPath(const std::wstring& path) override { SetElementText(L"#active-virus-control-balloon-path", path); }
};

template <class Interface>
class NoticePage : public WindowPage<Interface> {
  public:
    NoticePage(const std::wstring& page, const std::wstring& prefix)
        : WindowPage<Interface>(page + L".htm", {prefix + L"-view-details", prefix + L"-close"}) {}
    boost::signals2::connection OnViewDetails(const IWindowPage::Slot& slot) override {
        return this->ConnectClicked(0, slot);
    }
    boost::signals2::connection OnClose(const IWindowPage::Slot& slot) override {
        return this->ConnectClicked(1, slot);
    }
};

class NoticeBalloon : public NoticePage<INoticeBalloon> {
  public:
    NoticeBalloon() : NoticePage(L"NoticeBalloon", L"#notice-balloon") {}
};

class PromotionBalloon : public NoticePage<IPromotionBalloon> {
  public:
    PromotionBalloon() : NoticePage(L"PromotionBalloon", L"#promotion-balloon") {}
};

}  // namespace View
}  // namespace CorvaneTray

CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IScanStartedBaloon)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IThreatDetectedBaloon)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IRealTimeProtectionBaloon)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IRealTimeProtectionBaloonError)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IActiveVirusControlBalloon)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::INoticeBalloon)
CORVANE_TRAY_PAGE_READY(CorvaneTray::View::IPromotionBalloon)
