#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/Geometry.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IWindow.h"
#include "MarkupFrame/TableRequest.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/intrusive_ptr.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MarkupFrame {

// One SetPosition call as the window received it.
struct WindowPositionCall {
    std::intptr_t insertAfter = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t flags = 0;
};

// What a user would see of a window.
struct WindowState {
    bool created = false;
    bool visible = false;
    bool minimized = false;
    bool closed = false;
    bool topMost = false;
    Rect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    void* iconModule = nullptr;
    std::uint32_t iconId = 0;
    // 0 until BringToFront; each BringToFront of any window of the factory gives a higher number.
    std::uint64_t frontOrder = 0;
    std::uint64_t refreshCount = 0;
    // The SetPosition calls, oldest first (the latest 4096).
    std::vector<WindowPositionCall> positions;
};

// What a user would see of a notification-area icon.
struct TrayState {
    bool shown = false;
    std::uint32_t iconId = 0;
    std::wstring toolTip;
    // The element open as the icon's menu, or empty.
    boost::intrusive_ptr<IElement> menu;
};

// The numbers of the notification-area icon's notifications (ITrayEvent, in order).
enum class TrayNotification : std::int32_t {
    MouseMove = 0,
    LeftButtonClick = 1,
    LeftButtonDoubleClick = 2,
    RightButtonClick = 3
};

// Lets tests act as the user of one factory's pages and read what the user would see (export GetTestDriver).
// Every call may be made from any thread. The loop's own thread is the one that made the factory (a program's,
// which later runs the loop): the driver's work runs directly on the thread that runs the loop, or on the loop's
// own thread while none does; from any other thread it is posted and waited for, also while the loop's own
// thread has yet to start the loop (so a test may drive a program started in-process on a thread of its own).
// Work posted after the loop ended throws std::future_error. User actions return false when a user could not do
// them (an element that is not shown or is disabled) and throw ExceptionHelper::Exception for an empty element
// or one in no page.
class CORVANE_VISIBLE ITestDriver : public DllHelper::IDllObject {
  public:
    // Runs the loop's queued actions on the calling thread, and those they post, until none is left; returns how
    // many ran. Throws std::logic_error when another thread runs the loop or the loop is another thread's to run,
    // or when the loop never runs dry (more than a million actions).
    virtual std::size_t RunUntilIdle() = 0;
    // Waits until the condition holds; false when the time-out passed first (or the loop ended). On the loop's
    // own thread, while no other runs it, it runs the loop's actions meanwhile, checking before each action and
    // every few milliseconds while waiting for posts. From any other thread (the program's thread running the
    // loop, or yet to start it) the condition is checked on the loop's thread every few milliseconds, so it may
    // read pages as the loop's own code does.
    virtual bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) = 0;

    // The document of the first live page (window or frame, in creation order) loaded from that file, or empty.
    virtual boost::intrusive_ptr<IDocument> FindPage(const std::wstring& pageFile) = 0;
    // The first element of the document that matches; throws ExceptionHelper::Exception naming the selector
    // when there is none.
    virtual boost::intrusive_ptr<IElement> Find(const boost::intrusive_ptr<IDocument>& document,
                                                const std::wstring& selector) = 0;
    // Why the page could not be loaded; empty for a page that loaded (or is still loading).
    virtual std::wstring PageError(const boost::intrusive_ptr<IDocument>& document) = 0;
    // The document as markup, with the frames its elements hold inside them (marked "frame" elements with the
    // page file and whether the frame is the one shown).
    virtual std::string Dump(const boost::intrusive_ptr<IDocument>& document) = 0;
    // Whether a user sees the element: it and its ancestors are not hidden, its frame is the one its holder
    // shows and that holder is seen in turn, up to a window that is shown and not minimized, or up to a frame
    // that no element holds (a page shown alone, as a test of one view has it), or up to the element open as
    // an icon's menu.
    virtual bool IsShown(const boost::intrusive_ptr<IElement>& element) = 0;
    // The text a user sees: the element's text without that of hidden descendants.
    virtual std::wstring VisibleText(const boost::intrusive_ptr<IElement>& element) = 0;

    // A click (IViewEvent::ButtonClick). A table row ("tr" child of a "table") toggles its checked state, and so
    // does a check box ("type" checkbox) inside such a row, before the click is reported; any other check box
    // reports the click and then toggles; a radio button reports and then is checked, the other radio buttons of
    // its name unchecked. A click inside the icon menu that is open closes it.
    virtual bool Click(const boost::intrusive_ptr<IElement>& element) = 0;
    // Types a new value into an input (IElement::SetValue, then IViewEvent::InputChanged).
    virtual bool Type(const boost::intrusive_ptr<IElement>& element, const std::wstring& text) = 0;
    // Chooses the option with that value of a drop-down list (then IViewEvent::SelectStateChanged); false when
    // the list has no such option.
    virtual bool Select(const boost::intrusive_ptr<IElement>& element, std::int32_t value) = 0;
    // Sets a date-time input (then IViewEvent::InputChanged).
    virtual bool SetDateTime(const boost::intrusive_ptr<IElement>& element, const boost::posix_time::ptime& value) = 0;
    // IViewEvent::MenuItemClick; closes the icon menu when the item is inside it.
    virtual bool ChooseMenuItem(const boost::intrusive_ptr<IElement>& element) = 0;
    // IViewEvent::ElementAction; true when the view handled it.
    virtual bool Activate(const boost::intrusive_ptr<IElement>& element) = 0;
    // IViewEvent::HyperlinkClick; true when the view handled it.
    virtual bool FollowLink(const boost::intrusive_ptr<IElement>& element) = 0;
    // IViewEvent::FocusChanged.
    virtual bool Focus(const boost::intrusive_ptr<IElement>& element) = 0;
    // Asks a table for its rows now (IViewEvent::TableDataRequest) and returns the request as the view left it.
    virtual TableRequest RequestRows(const boost::intrusive_ptr<IElement>& table) = 0;
    // Scrolls a table to a data position and asks for its rows.
    virtual TableRequest ScrollTable(const boost::intrusive_ptr<IElement>& table, std::uint64_t offset) = 0;

    // The first live window (in creation order) whose page file is that one, or empty.
    virtual boost::intrusive_ptr<IWindow> FindWindow(const std::wstring& pageFile) = 0;
    virtual WindowState GetWindowState(const boost::intrusive_ptr<IWindow>& window) = 0;
    // The user asks to close the window (see IWindow::ConnectCloseRequest).
    virtual void RequestClose(const boost::intrusive_ptr<IWindow>& window) = 0;

    // The factory's live notification-area icons, in creation order.
    virtual std::size_t TrayCount() = 0;
    virtual TrayState GetTrayState(std::size_t index) = 0;
    // The user uses the icon; false when it is not shown (or there is no such icon).
    virtual bool RaiseTrayEvent(std::size_t index, TrayNotification notification) = 0;

    // The factory's own screen (whatever SetScreen installed instead is not changed).
    virtual void SetWorkArea(const Rect& workArea) = 0;
    virtual void SetCursorPosition(const Point& position) = 0;

    // The problems the library logged as errors since the last call (pages that did not load, selectors that
    // could not be read, exceptions of views and actions, refused operations), oldest first.
    virtual std::vector<std::string> TakeProblems() = 0;
};

}  // namespace MarkupFrame
