// The exception address dialog, its view and its presenter, in the main window's light box of the whole page tree.

#include "WebProtectionTestSupport.h"

#include "CorvaneDesktop/WebProtection/IWebProtectionAddExceptionUrl.h"
#include "CorvaneDesktop/WebProtection/WebProtectionAddExceptionUrlView.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IWebProtectionAddExceptionUrl;

// Drives the exception address dialog through the page tree, by typing and clicking, and checks
// its text, its error state, its add button and the signals it raises. The tests first call Open,
// then OpenBox, and look the elements up again by the selectors below. One test passes the view a
// wrapped close button, to produce a click that the page itself cannot.
const wchar_t* const Dialog = L"WebProtectionAddExceptionUrl";
const wchar_t* const Input = L"#web-protection-add-exception-url-input";
const wchar_t* const AddButton = L"#web-protection-add-exception-url-add-url";
const wchar_t* const CloseButton = L"#web-protection-add-exception-url-close";

// A page element with one id matches one of the dialog's two selectors. This one is the real close button that
// also matches the add selector, so a click can match both.
class BothButtons : public MarkupFrame::IElement {
  public:
    // Takes the real button from the page, so what is done through the wrapper happens to the live
    // element.
    explicit BothButtons(boost::intrusive_ptr<MarkupFrame::IElement> close) : close_(std::move(close)) {}

    // The add selector is compared as plain text, so only exactly that string matches here; any
    // other selector is answered by the real button.
    bool Matches(const std::wstring& selector) override { return selector == AddButton || close_->Matches(selector); }

    void AddFrame(const boost::intrusive_ptr<MarkupFrame::IFrame>& frame) override { close_->AddFrame(frame); }
    void ShowFrame(const boost::intrusive_ptr<MarkupFrame::IFrame>& frame) override { close_->ShowFrame(frame); }
    bool LoadUrl(std::size_t index, const std::wstring& address) override { return close_->LoadUrl(index, address); }
    std::wstring GetText() override { return close_->GetText(); }
    std::string GetTagName() override { return close_->GetTagName(); }
    void SetText(const std::wstring& text) override { close_->SetText(text); }
    std::wstring GetHtml() override { return close_->GetHtml(); }
    void SetHtml(const std::wstring& markup) override { close_->SetHtml(markup); }
    std::wstring GetAttribute(const std::string& name) override { return close_->GetAttribute(name); }
    void SetAttribute(const std::string& name, const std::wstring& value) override {
        close_->SetAttribute(name, value);
    }
    void RemoveAttribute(const std::string& name) override { close_->RemoveAttribute(name); }
    bool HasAttribute(const std::string& name) override { return close_->HasAttribute(name); }
    // Searches start at the real button and return the page's own elements, never this wrapper.
    boost::intrusive_ptr<MarkupFrame::IElement> QuerySelector(const std::wstring& selector) override {
        return close_->QuerySelector(selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElementList> QuerySelectorAll(const std::wstring& selectors) override {
        return close_->QuerySelectorAll(selectors);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Parent() override { return close_->Parent(); }
    boost::intrusive_ptr<MarkupFrame::IElement> Child(std::size_t index) override { return close_->Child(index); }
    std::size_t ChildCount() override { return close_->ChildCount(); }
    bool AppendChild(const boost::intrusive_ptr<MarkupFrame::IElement>& child) override {
        return close_->AppendChild(child);
    }
    bool IsVisible() override { return close_->IsVisible(); }
    bool Show() override { return close_->Show(); }
    bool Hide() override { return close_->Hide(); }
    bool IsChecked() override { return close_->IsChecked(); }
    void SetChecked(bool checked) override { close_->SetChecked(checked); }
    bool IsDisabled() override { return close_->IsDisabled(); }
    void SetDisabled(bool disabled) override { close_->SetDisabled(disabled); }
    std::wstring GetValue() override { return close_->GetValue(); }
    void SetValue(const std::wstring& value) override { close_->SetValue(value); }
    void SetProgress(double value) override { close_->SetProgress(value); }
    double GetProgress() override { return close_->GetProgress(); }
    boost::intrusive_ptr<MarkupFrame::ISelectElement> AsSelect() override { return close_->AsSelect(); }
    boost::intrusive_ptr<MarkupFrame::IDateTimeElement> AsDateTime() override { return close_->AsDateTime(); }
    boost::intrusive_ptr<MarkupFrame::IValueElement> AsValue() override { return close_->AsValue(); }
    boost::intrusive_ptr<MarkupFrame::ITableElement> AsTable() override { return close_->AsTable(); }
    bool Remove() override { return close_->Remove(); }
    void Update() override { close_->Update(); }

  private:
    // A counted reference, so the button object lives at least as long as the wrapper.
    const boost::intrusive_ptr<MarkupFrame::IElement> close_;
};

class WebProtectionAddExceptionUrlTest : public WebProtectionPageTest {
  protected:
    // Looks the dialog up by name on each call, so no test keeps a reference of its own between
    // steps.
    IWebProtectionAddExceptionUrl& Box() { return Page<IWebProtectionAddExceptionUrl>(Dialog); }
    // As the exclusions page opens it: the dialog reset, then queued in the light box.
    void OpenBox() {
        // Reset comes first because showing alone is not what empties the dialog: its text and
        // error state outlast a close.
        Box().Reset();
        Window().ShowWebProtectionAddExceptionUrl();
        // Lets the queued work finish, so that callers can check the light box straight away.
        RunUntilIdle();
    }
    // Replaces what the input holds, so an empty text clears it. A failed assertion here leaves
    // only this helper; the calling test goes on.
    void Type(const std::wstring& text) {
        ASSERT_TRUE(driver_->Type(Element(Dialog, Input), text));
        RunUntilIdle();
    }
    // Reads "1" for valid and "0" after an error, from the div that carries the attribute.
    std::wstring StateValid() { return Element(Dialog, L"div[state-valid]")->GetAttribute("state-valid"); }
    bool AddDisabled() { return Element(Dialog, AddButton)->IsDisabled(); }
};

TEST_F(WebProtectionAddExceptionUrlTest, OpenedTwiceItIsQueuedOnceAndEmptiedTwice) {
    Open();
    OpenBox();
    ASSERT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    Type(L"example.com");
    // Opened again without a close in between, so the dialog is already in the light box when it
    // is queued.
    OpenBox();
    EXPECT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    EXPECT_EQ(Box().GetUrl(), L"");
    // Queued once: one close takes it away.
    ASSERT_TRUE(PageTree::Click(Dialog, CloseButton));
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(WebProtectionAddExceptionUrlTest, AfterAnErrorAClosedAndReopenedDialogIsEmptyAndValidWithTheOldText) {
    Open();
    OpenBox();
    Type(L"not an address");
    EXPECT_EQ(Box().GetUrl(), L"not an address");
    // The error is set on the view directly; typing the bad address does not by itself mark the
    // dialog invalid here.
    Box().ShowError(L"Invalid URL format!");
    EXPECT_EQ(StateValid(), L"0");
    EXPECT_EQ(Element(Dialog, L"#web-protection-add-exception-url-error")->GetText(), L"Invalid URL format!");
    // Closing leaves the dialog as it is.
    ASSERT_TRUE(PageTree::Click(Dialog, CloseButton));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(StateValid(), L"0");
    EXPECT_EQ(Box().GetUrl(), L"not an address");

    OpenBox();
    EXPECT_EQ(Box().GetUrl(), L"");
    EXPECT_EQ(StateValid(), L"1");
    // Reset turns the state back to valid but leaves the old message in its element, so the state
    // and not the text tells whether there is an error.
    EXPECT_EQ(Element(Dialog, L"#web-protection-add-exception-url-error")->GetText(), L"Invalid URL format!");
    // Follows from the emptied input, as on a first opening.
    EXPECT_TRUE(AddDisabled());
}

TEST_F(WebProtectionAddExceptionUrlTest, TheAddButtonFollowsTypingAndRaisesOnlyAdd) {
    Open();
    OpenBox();
    ASSERT_TRUE(AddDisabled());
    // A click on the disabled button is reported as not done, which is why later clicks are
    // asserted to be true.
    EXPECT_FALSE(PageTree::Click(Dialog, AddButton));
    int added = 0;
    // Declared after the counter that its slot captures by reference, so it disconnects before the
    // counter goes away.
    const boost::signals2::scoped_connection connection = Box().ConnectAddUrlClicked([&] { ++added; });
    // Text the exclusions page refuses, so that the box stays.
    Type(L"not an address");
    EXPECT_FALSE(AddDisabled());
    ASSERT_TRUE(PageTree::Click(Dialog, AddButton));
    EXPECT_EQ(added, 1);
    // The dialog's own presenter does not add, nor close on add: that is the exclusions page's.
    EXPECT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    Type(L"");
    EXPECT_TRUE(AddDisabled());
    // Typing first enables the button, so the check after ClearUrl shows that clearing from code
    // disables it too, not just typing.
    Type(L"a");
    Box().ClearUrl();
    EXPECT_TRUE(AddDisabled());
    EXPECT_EQ(Box().GetUrl(), L"");
}

TEST_F(WebProtectionAddExceptionUrlTest, AClickMatchingCloseAndAddRaisesCloseFirstThenAdd) {
    Open();
    OpenBox();
    Type(L"example.com");
    std::vector<std::string> raised;
    // Both slots append to one vector, which records the order across the two signals; two
    // counters could not show it.
    const boost::signals2::scoped_connection closed = Box().ConnectCloseClicked([&] { raised.push_back("close"); });
    const boost::signals2::scoped_connection added = Box().ConnectAddUrlClicked([&] { raised.push_back("add"); });
    const auto element = DllHelper::Create<BothButtons>(Element(Dialog, CloseButton));
    // These two checks secure the premise: if either selector did not match, the order below would
    // prove nothing.
    ASSERT_TRUE(element->Matches(CloseButton));
    ASSERT_TRUE(element->Matches(AddButton));
    // Called on the concrete view, because the wrapper is not part of the page and PageTree::Click
    // finds its target by selector.
    Page<CorvaneDesktop::View::WebProtectionAddExceptionUrl>(Dialog).ButtonClick(element);
    RunUntilIdle();
    // A handler that stopped at the first match would leave only "close", and one testing add
    // first would give "add", "close"; both fail here.
    EXPECT_EQ(raised, (std::vector<std::string>{"close", "add"}));
    // The close still did its work: the dialog left the light box.
    EXPECT_EQ(ShownLightBox(), "none");
}

}  // namespace
}  // namespace CorvaneDesktopTests
