#pragma once

#include "PageTree.h"

#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "MarkupFrame/IElement.h"

#include <boost/pointer_cast.hpp>
#include <boost/weak_ptr.hpp>

#include <gtest/gtest.h>

#include <string>

namespace CorvaneDesktopTests {

// The PIN pages on the page tree: the prompt and the main window as the pages' links hold them, typing into a
// PIN screen, and the lock's state as the fake service answers it.
class PinPageTree : public PageTree {
  protected:
    boost::weak_ptr<CorvaneDesktop::View::IPinValidation> PromptLink() {
        return boost::dynamic_pointer_cast<CorvaneDesktop::View::IPinValidation>(FindPage(L"PinValidation"));
    }
    boost::weak_ptr<CorvaneDesktop::View::IApplication> WindowLink() {
        return boost::dynamic_pointer_cast<CorvaneDesktop::View::IApplication>(FindPage(L"Application"));
    }
    CorvaneDesktop::View::IPinValidation& Prompt() {
        return Page<CorvaneDesktop::View::IPinValidation>(L"PinValidation");
    }

    // Types one text into each of a page's four inputs "<prefix>-1" to "<prefix>-4" (fewer texts leave the rest).
    void TypeInto(const std::wstring& page, const std::wstring& prefix, const std::vector<std::wstring>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(driver_->Type(Element(page, prefix + L"-" + std::to_wstring(i + 1)), texts[i]));
    }
    // The typed PIN as the four inputs of the prompt's screen take it, one character each.
    void TypePin(const std::wstring& screen, const std::wstring& pin) {
        std::vector<std::wstring> texts;
        for (const wchar_t c : pin) texts.emplace_back(1, c);
        TypeInto(L"PinValidation", L"#pin-validation-" + screen + L"-pin", texts);
    }

    // The lock's switch and whether the PIN counts as confirmed now.
    void Lock(bool enabled, bool confirmed) {
        fake_->Reply<CorvaneServiceKernel::IRpcPinCode::Method::Enabled>(enabled);
        fake_->Reply<CorvaneServiceKernel::IRpcPinCode::Method::PinCodeConfirmed>(confirmed);
    }

    std::wstring Screen() { return Element(L"PinValidation", L"#pin-validation")->GetAttribute("scenario"); }
    bool SubmitDisabled(const std::wstring& page, const std::wstring& selector) {
        return Element(page, selector)->IsDisabled();
    }
    // Whether any log line holds the text.
    bool Logged(const std::wstring& text) {
        for (const auto& line : logger_->Lines())
            if (line.message.find(text) != std::wstring::npos) return true;
        return false;
    }
};

}  // namespace CorvaneDesktopTests
