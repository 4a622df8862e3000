#pragma once

#include "PageTree.h"

#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "StringHelper/StringHelper.h"

#include <string>
#include <vector>

namespace CorvaneDesktopTests {

// The web protection section on the whole page tree against the fake service: the section opened from the
// navigation, what its pages show and what they sent.
class WebProtectionPageTest : public PageTree {
  protected:
    // Connected, the tree open and the section in front.
    void OpenSection() {
        Ping();
        Open();
        ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection"));
    }

    // Web protection as the service answers: installed, initialised, on.
    void ScriptWebProtection(bool installed, bool initialized, bool enabled) {
        fake_->Reply<CorvaneServiceKernel::IRpcWebProtection::Method::Installed>(installed);
        fake_->Reply<CorvaneServiceKernel::IRpcWebProtection::Method::Initialized>(initialized);
        fake_->Reply<CorvaneServiceKernel::IRpcWebProtection::Method::Enabled>(enabled);
    }

    // A four-state switch as drawn.
    std::string Switch(const std::wstring& page, const std::wstring& prefix) {
        return DrawnOf(page, prefix, {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"});
    }
    bool Disabled(const std::wstring& page, const std::wstring& selector) {
        return Element(page, selector)->IsDisabled();
    }

    // The method ids of IRpcWebProtection called, in order.
    std::vector<int> WebIdsCalled() { return IdsCalled<CorvaneServiceKernel::IRpcWebProtection>(); }
    // The values sent to the named bool setter, oldest first.
    template <class M>
    std::vector<bool> Sent() {
        std::vector<bool> sent;
        for (const auto& arguments : ArgumentsOf<M>()) sent.push_back(std::get<0>(arguments));
        return sent;
    }

    // The shared message box as the user sees it.
    std::wstring MessageBoxText() { return Element(L"MessageBox", L"#message-box-text")->GetText(); }
};

}  // namespace CorvaneDesktopTests
