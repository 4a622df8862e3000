#include "CorvaneDesktop/Shell/Placeholders.h"

#include "CorvaneCommon/Detail/PinCodeServerImpl.h"
#include "CorvaneDesktop/Pin/IPinManagement.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "MarkupFrame/BaseView.h"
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

// A page with no operations of its own.
class Plain : public MarkupFrame::FrameView {
  public:
    explicit Plain(std::wstring name) : name_(std::move(name)) {}

    std::wstring GetPageFile() override { return name_ + L".htm"; }

  protected:
    void Record(const std::string& call) { Placeholders::Record(name_, call); }

  private:
    const std::wstring name_;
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

const wchar_t* const PinManagementScenarios[] = {
    L"pin-first-time",       L"email-first-time",   L"email-first-time-fail", L"pin-email-first-time-success",
    L"pin-change",           L"pin-change-success", L"email-change",          L"email-change-fail",
    L"email-change-success", L"pin-migration"};

class PinManagement : public LightBox, public IPinManagement {
  public:
    PinManagement() : LightBox(L"PinManagement") {}
    void SetScenario(Scenario::Enum scenario) override {
        Record("SetScenario " + std::to_string(scenario));
        if (scenario < 0 || scenario > Scenario::PinMigration) return;
        if (const boost::intrusive_ptr<MarkupFrame::IElement> page = FindElement(L"#pin-management")->Element())
            page->SetAttribute("scenario", PinManagementScenarios[scenario]);
    }
};

const wchar_t* const InputScenarios[] = {L"enter-pin", L"invalid-pin", L"pin-sending-success"};

// The PIN entry as far as the built pages use it: the scenario, the input state, the leaving clicks, and the
// action of a PIN management entry, run when the service reports the entered PIN confirmed.
class PinValidation : public MarkupFrame::BaseView<MarkupFrame::FrameView, IPinValidation> {
  public:
    PinValidation()
        : BaseView(L"PinValidation.htm",
                   {L"#pin-validation-enter-pin-forgot-key", L"#pin-validation-enter-pin-close",
                    L"#pin-validation-invalid-pin-forgot-key", L"#pin-validation-invalid-pin-close"},
                   MarkupFrame::ClickDispatch::FirstMatch) {
        const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack();
        if (callBack)
            confirmed_ = callBack->ConnectPinCodeConfirmed([this](bool confirmed) { OnConfirmed(confirmed); });
    }

    boost::signals2::connection ConnectEnterPinForgotKey(const Slot& slot) override { return ConnectClicked(0, slot); }
    boost::signals2::connection ConnectEnterPinClose(const Slot& slot) override { return ConnectClicked(1, slot); }
    boost::signals2::connection ConnectInvalidPinForgotKey(const Slot& slot) override {
        return ConnectClicked(2, slot);
    }
    boost::signals2::connection ConnectInvalidPinClose(const Slot& slot) override { return ConnectClicked(3, slot); }

    ValidationScenario::Enum GetValidationScenario() override { return scenario_; }
    void SetValidationScenario(ValidationScenario::Enum scenario) override {
        Record("SetValidationScenario " + std::to_string(scenario));
        scenario_ = scenario;
    }
    void SetInputScenario(std::int32_t scenario) override {
        Record("SetInputScenario " + std::to_string(scenario));
        if (scenario < 0 || scenario > 2) return;
        if (const boost::intrusive_ptr<MarkupFrame::IElement> page = FindElement(L"#pin-validation")->Element())
            page->SetAttribute("scenario", InputScenarios[scenario]);
    }
    void SetFunction(const boost::function<void()>& function) override {
        Record("SetFunction");
        function_ = function;
    }

  private:
    void Record(const std::string& call) { Placeholders::Record(L"PinValidation", call); }

    void OnConfirmed(bool confirmed) {
        if (!confirmed || scenario_ != ValidationScenario::DesktopPinManagement) return;
        scenario_ = ValidationScenario::None;
        const boost::function<void()> function = std::move(function_);
        function_.clear();
        Record("Execute");
        if (function) function();
    }

    ValidationScenario::Enum scenario_ = ValidationScenario::None;
    boost::function<void()> function_;
    boost::signals2::scoped_connection confirmed_;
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
            {L"PinValidation", Make<PinValidation>()},
            {L"PinManagement", Make<PinManagement>()},
        };
        // The main window's light boxes.
        for (const wchar_t* name : {L"FeatureInstallConfirmation", L"HomeCheckEmail"})
            pages.emplace_back(name, MakeLightBox(name));
        // The sections' pages.
        for (const wchar_t* name : {L"AppManagementIgnoredNotifications"}) pages.emplace_back(name, MakePlain(name));
        // The notification center's pages of one kind.
        for (const wchar_t* name :
             {L"NotificationCenterRealTimeProtectionDisabled", L"NotificationCenterEmailProtectionDisabled",
              L"NotificationCenterAutomaticDefinitionsUpdateDisabled", L"NotificationCenterNoDefinitions",
              L"NotificationCenterSoftwareUpdateAvailable", L"NotificationCenterDefinitionsOutOfDate",
              L"NotificationCenterSystemScanOld"})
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
