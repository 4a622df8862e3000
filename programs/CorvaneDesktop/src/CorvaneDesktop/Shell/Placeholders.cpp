#include "CorvaneDesktop/Shell/Placeholders.h"

#include "CorvaneDesktop/Notifications/INotificationCenterNotice.h"
#include "CorvaneDesktop/Notifications/INotificationCenterPromo.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/INotificationCenterCoordinator.h"
#include "MarkupFrame/FrameView.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/StackHelper.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <utility>

namespace CorvaneDesktop {
namespace View {

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A page with no operations of its own; a container creates its children and holds them in "#content-holder".
class Plain : public MarkupFrame::FrameView {
  public:
    explicit Plain(std::wstring name, std::vector<std::wstring> children = {})
        : name_(std::move(name)), childNames_(std::move(children)) {}

    std::wstring GetPageFile() override { return name_ + L".htm"; }

  protected:
    void CreateChildren() override {
        for (const std::wstring& child : childNames_)
            children_.push_back(MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(child));
    }
    void PlaceChildren() override {
        const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = FindElement(L"#content-holder");
        for (const auto& child : children_) holder->Add(child);
    }

    void Record(const std::string& call) { Placeholders::Record(name_, call); }
    // Records the call, then shows the child at that position.
    void ShowChild(std::size_t child, const std::string& call) {
        Record(call);
        FindElement(L"#content-holder")->Show(children_.at(child));
    }

  private:
    const std::wstring name_;
    const std::vector<std::wstring> childNames_;
    std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> children_;
};

// A light box still to come: records its Close and asks whoever holds it to remove it.
class LightBox : public Plain, public PlaceholderLightBox {
  public:
    explicit LightBox(std::wstring name) : Plain(std::move(name)) {}

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        if (!element || !element->Matches(L"#placeholder-close")) return;
        Record("Close");
        close_();
    }
    boost::signals2::connection ConnectClose(const boost::function<void()>& slot) override {
        return close_.connect(slot);
    }

  private:
    boost::signals2::signal<void()> close_;
};

class NotificationCenterCoordinator : public Plain, public INotificationCenterCoordinator {
  public:
    NotificationCenterCoordinator()
        : Plain(L"NotificationCenterCoordinator", {L"NotificationCenterPromo", L"NotificationCenterNotice"}) {}
    // The notification list and the notices are still to come: only the call is recorded.
    void ShowNotificationCenter() override { Record("ShowNotificationCenter"); }
    void ShowNotificationCenterDefinitionsOutOfDate() override { Record("ShowNotificationCenterDefinitionsOutOfDate"); }
    void ShowNotificationCenterAutomaticDefinitionsUpdateDisabled() override {
        Record("ShowNotificationCenterAutomaticDefinitionsUpdateDisabled");
    }
    void ShowNotificationCenterRealTimeProtectionDisabled() override {
        Record("ShowNotificationCenterRealTimeProtectionDisabled");
    }
    void ShowNotificationCenterEmailProtectionDisabled() override {
        Record("ShowNotificationCenterEmailProtectionDisabled");
    }
    void ShowNotificationCenterSystemScanOld() override { Record("ShowNotificationCenterSystemScanOld"); }
    void ShowNotificationCenterPromo() override { ShowChild(0, "ShowNotificationCenterPromo"); }
    void ShowNotificationCenterNotice() override { ShowChild(1, "ShowNotificationCenterNotice"); }
};

template <class Interface>
class Content : public Plain, public Interface {
  public:
    explicit Content(std::wstring name) : Plain(std::move(name)) {}
    void SetContent(const std::wstring& address) override { Record("SetContent " + StringHelper::ToNarrow(address)); }
};

class NetworkProtectionCoordinator : public Plain, public INetworkProtectionCoordinator {
  public:
    NetworkProtectionCoordinator() : Plain(L"NetworkProtectionCoordinator") {}
    void ShowNetworkProtection() override { Record("ShowNetworkProtection"); }
};

typedef std::function<boost::shared_ptr<MarkupFrame::IClientFactoryObject>()> Creator;

template <class Page>
Creator Make() {
    return [] { return boost::make_shared<Page>(); };
}

Creator MakePlain(const wchar_t* name) {
    return [name] { return boost::make_shared<Plain>(name); };
}

Creator MakeLightBox(const wchar_t* name) {
    return [name] { return boost::make_shared<LightBox>(name); };
}

const std::vector<std::pair<std::wstring, Creator>>& Table() {
    static const std::vector<std::pair<std::wstring, Creator>> table = [] {
        std::vector<std::pair<std::wstring, Creator>> pages = {
            {L"NotificationCenterCoordinator", Make<NotificationCenterCoordinator>()},
            {L"NotificationCenterPromo",
             [] { return boost::make_shared<Content<INotificationCenterPromo>>(L"NotificationCenterPromo"); }},
            {L"NotificationCenterNotice",
             [] { return boost::make_shared<Content<INotificationCenterNotice>>(L"NotificationCenterNotice"); }},
            {L"NetworkProtectionCoordinator", Make<NetworkProtectionCoordinator>()},
        };
        // The main window's light boxes.
        for (const wchar_t* name : {L"NetworkProtectionAddZone", L"ParentalControlPresetName", L"HomeCheckEmail"})
            pages.emplace_back(name, MakeLightBox(name));
        // The sections' pages.
        for (const wchar_t* name : {L"AppManagementIgnoredNotifications"})
            pages.emplace_back(name, MakePlain(name));
        // The parental-control pages of the web protection section.
        for (const wchar_t* name :
             {L"ParentalControlExcludes", L"ParentalControlAdvancedSettings", L"ManageParentalControl"})
            pages.emplace_back(name, MakePlain(name));
        return pages;
    }();
    return table;
}

const bool registered = [] {
    for (const auto& page : Table()) {
        const Creator creator = page.second;
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(page.first, [creator] { return creator(); });
    }
    return true;
}();

}  // namespace

const std::vector<std::wstring>& Placeholders::Names() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> list;
        for (const auto& page : Table()) list.push_back(page.first);
        return list;
    }();
    return names;
}

std::vector<std::string> Placeholders::Take() {
    std::vector<std::string> calls;
    calls.swap(Journal());
    return calls;
}

void Placeholders::Record(const std::wstring& page, const std::string& call) {
    Journal().push_back(StringHelper::ToNarrow(page) + " " + call);
}

}  // namespace View
}  // namespace CorvaneDesktop
