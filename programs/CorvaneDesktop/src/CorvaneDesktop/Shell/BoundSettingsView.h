#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/SettingControls.h"
#include "MarkupFrame/IElement.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// The view of a page whose controls are bound to settings by name (`Interface` derives from ISettingControls): its
// ISettingControls handed to the page's SettingControls, and every click and list change offered to them after the
// page's own selectors have had it, the same for every such page. `enable` is how an `enabled-while` element is
// enabled (SettingControls::Enable: by default as it is told). For the user-interface loop's thread only.
template <class Interface>
class BoundSettingsView : public MarkupFrame::BaseView<MarkupFrame::FrameView, Interface> {
    typedef MarkupFrame::BaseView<MarkupFrame::FrameView, Interface> Page;

  public:
    BoundSettingsView(std::wstring pageFile, std::vector<std::wstring> selectors, MarkupFrame::ClickDispatch dispatch,
                      SettingControls::Enable enable = {})
        : Page(std::move(pageFile), std::move(selectors), dispatch),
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
        Page::ButtonClick(element);
        settings_.Click(element);
    }
    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        settings_.Selected(element);
    }

  private:
    SettingControls settings_;
};

}  // namespace View
}  // namespace CorvaneDesktop
