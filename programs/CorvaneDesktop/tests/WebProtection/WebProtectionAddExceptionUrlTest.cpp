// The exception address dialog, its view and its presenter, in the main window's light box of the whole page tree.

#include "WebProtectionTestSupport.h"

#include "CorvaneDesktop/WebProtection/IWebProtectionAddExceptionUrl.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IWebProtectionAddExceptionUrl;

const wchar_t* const Dialog = L"WebProtectionAddExceptionUrl";
const wchar_t* const Input = L"#web-protection-add-exception-url-input";
const wchar_t* const AddButton = L"#web-protection-add-exception-url-add-url";

class WebProtectionAddExceptionUrlTest : public WebProtectionPageTest {
  protected:
    IWebProtectionAddExceptionUrl& Box() { return Page<IWebProtectionAddExceptionUrl>(Dialog); }
    // As the exclusions page opens it: the dialog reset, then queued in the light box.
    void OpenBox() {
        Box().Reset();
        Window().ShowWebProtectionAddExceptionUrl();
        RunUntilIdle();
    }
    void Type(const std::wstring& text) {
        ASSERT_TRUE(driver_->Type(Element(Dialog, Input), text));
        RunUntilIdle();
    }
    std::wstring StateValid() { return Element(Dialog, L"div[state-valid]")->GetAttribute("state-valid"); }
    bool AddDisabled() { return Element(Dialog, AddButton)->IsDisabled(); }
};

TEST_F(WebProtectionAddExceptionUrlTest, OpenedTwiceItIsQueuedOnceAndEmptiedTwice) {
    Open();
    OpenBox();
    ASSERT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    Type(L"example.com");
    OpenBox();
    EXPECT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    EXPECT_EQ(Box().GetUrl(), L"");
    // Queued once: one close takes it away.
    ASSERT_TRUE(PageTree::Click(Dialog, L"#web-protection-add-exception-url-close"));
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(WebProtectionAddExceptionUrlTest, AfterAnErrorAClosedAndReopenedDialogIsEmptyAndValidWithTheOldText) {
    Open();
    OpenBox();
    Type(L"not an address");
    EXPECT_EQ(Box().GetUrl(), L"not an address");
    Box().ShowError(L"Invalid URL format!");
    EXPECT_EQ(StateValid(), L"0");
    EXPECT_EQ(Element(Dialog, L"#web-protection-add-exception-url-error")->GetText(), L"Invalid URL format!");
    // Closing leaves the dialog as it is.
    ASSERT_TRUE(PageTree::Click(Dialog, L"#web-protection-add-exception-url-close"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(StateValid(), L"0");
    EXPECT_EQ(Box().GetUrl(), L"not an address");

    OpenBox();
    EXPECT_EQ(Box().GetUrl(), L"");
    EXPECT_EQ(StateValid(), L"1");
    EXPECT_EQ(Element(Dialog, L"#web-protection-add-exception-url-error")->GetText(), L"Invalid URL format!");
    EXPECT_TRUE(AddDisabled());
}

TEST_F(WebProtectionAddExceptionUrlTest, TheAddButtonFollowsTypingAndRaisesOnlyAdd) {
    Open();
    OpenBox();
    ASSERT_TRUE(AddDisabled());
    EXPECT_FALSE(PageTree::Click(Dialog, AddButton));
    int added = 0;
    const boost::signals2::scoped_connection connection = Box().ConnectAddUrlClicked([&] { ++added; });
    Type(L"example.com");
    EXPECT_FALSE(AddDisabled());
    ASSERT_TRUE(PageTree::Click(Dialog, AddButton));
    EXPECT_EQ(added, 1);
    // The dialog's own presenter does not add, nor close on add: that is the exclusions page's.
    EXPECT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    Type(L"");
    EXPECT_TRUE(AddDisabled());
    Type(L"a");
    Box().ClearUrl();
    EXPECT_TRUE(AddDisabled());
    EXPECT_EQ(Box().GetUrl(), L"");
}

}  // namespace
}  // namespace CorvaneDesktopTests
