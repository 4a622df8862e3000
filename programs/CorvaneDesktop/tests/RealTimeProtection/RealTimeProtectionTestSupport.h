#pragma once

#include "PageTree.h"

#include "CorvaneServiceKernel/IRpcAvcEngine.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"

#include <string>
#include <vector>

namespace CorvaneDesktopTests {

// The real-time protection section on the whole page tree against the fake service: the section opened from the
// navigation, and what its pages show.
class RealTimeProtectionPageTest : public PageTree {
  protected:
    // Connected, the tree open and the section in front.
    void OpenSection() {
        Ping();
        Open();
        ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    }

    // Real-time protection (or active virus control) as the service answers: installed, initialised, on.
    void ScriptRealTimeProtection(bool installed, bool initialized, bool enabled) {
        fake_->Reply<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Installed>(installed);
        fake_->Reply<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Initialized>(initialized);
        fake_->Reply<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enabled>(enabled);
    }
    void ScriptActiveVirusControl(bool installed, bool initialized, bool enabled) {
        fake_->Reply<CorvaneServiceKernel::IRpcAvcEngine::Method::Installed>(installed);
        fake_->Reply<CorvaneServiceKernel::IRpcAvcEngine::Method::Initialized>(initialized);
        fake_->Reply<CorvaneServiceKernel::IRpcAvcEngine::Method::Enabled>(enabled);
    }

    // Whether the element is drawn (the page's own state, whatever its ancestors).
    bool Drawn(const std::wstring& page, const std::wstring& selector) {
        return !Element(page, selector)->HasAttribute("hidden");
    }
    // The drawn ones of the named elements "<prefix>-<suffix>", blank-separated.
    std::string DrawnOf(const std::wstring& page, const std::wstring& prefix,
                        const std::vector<const wchar_t*>& suffixes) {
        std::string drawn;
        for (const wchar_t* suffix : suffixes)
            if (Drawn(page, prefix + L"-" + suffix))
                drawn += (drawn.empty() ? "" : " ") + StringHelper::ToNarrow(suffix);
        return drawn;
    }

    // The shared message box as the user sees it: its text and its drawn buttons.
    std::wstring MessageBoxText() { return Element(L"MessageBox", L"#message-box-text")->GetText(); }
    std::string MessageBoxButtons() { return DrawnOf(L"MessageBox", L"#message-box", {L"left", L"middle", L"right"}); }
};

}  // namespace CorvaneDesktopTests
