#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneDesktop/Shell/SettingControls.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// A view whose page's controls are bound to settings by name: its ISettingControls made over its SettingControls,
// its clicks and list changes handed to them after the page's own. `Base` is the view's base, a MarkupFrame::BaseView
// over the page's interface (an ISettingControls); `enable` is SettingControls' own. For the user-interface loop's
// thread only.
template <class Base>
class SettingControlsView : public Base {
  public:
    SettingControlsView(std::wstring pageFile, std::vector<std::wstring> selectors, MarkupFrame::ClickDispatch dispatch,
                        SettingControls::Enable enable = {})
        : Base(std::move(pageFile), std::move(selectors), dispatch),
          settings_([this] { return this->Document(); }, std::move(enable)) {}

    boost::signals2::connection ConnectSettingChanged(const ISettingControls::ChangeSlot& slot) override {
        return settings_.Connect(slot);
    }
    std::vector<std::string> BoundSettings() override { return settings_.Names(); }
    std::vector<std::int64_t> SettingValues(const std::string& setting) override { return settings_.Values(setting); }
    void ShowSetting(const std::string& setting, std::int64_t value) override { settings_.Show(setting, value); }
    void OfferSetting(const std::string& setting, std::int64_t value, bool offered) override {
        settings_.Offer(setting, value, offered);
    }
    void ShowSettingBound(const std::string& setting, std::int64_t low, std::int64_t high) override {
        settings_.Bound(setting, low, high);
    }

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        Base::ButtonClick(element);
        settings_.Click(element);
    }
    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        Base::SelectStateChanged(element);
        settings_.Selected(element);
    }

  protected:
    SettingControls settings_;
};

}  // namespace View
}  // namespace CorvaneDesktop
