#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IViewEvent.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace MarkupFrame {

// Window position flags and z-order places of SetPosition, with the values programs written for Windows pass.
namespace WindowPosition {
constexpr std::uint32_t NoSize = 0x0001;
constexpr std::uint32_t NoMove = 0x0002;
constexpr std::uint32_t NoZOrder = 0x0004;
constexpr std::uint32_t ShowWindow = 0x0040;
constexpr std::uint32_t HideWindow = 0x0080;

constexpr std::intptr_t Top = 0;
constexpr std::intptr_t Bottom = 1;
constexpr std::intptr_t TopMost = -1;
constexpr std::intptr_t NoTopMost = -2;
}  // namespace WindowPosition

// A top-level window showing one page. It is hidden until Show. The factory's first window is the program's
// main window: closing it ends the user-interface loop. Its size comes from the page's root element
// ("window-width" and "window-height", 640 by 480 when absent) once the page has loaded, unless SetPosition
// sized it first.
//
// Threads: SetPosition, GetRect, Hide, Show, ModifyStyle and ModifyExStyle may be called from any thread while
// the loop runs (a balloon slides its window from a thread of its own); a mutex of the window guards its
// geometry. Everything else is for the loop's thread only. When the window's last holder releases it, its sink
// is forgotten and it is hidden.
class CORVANE_VISIBLE IWindow : public DllHelper::IDllObject {
  public:
    // As IFrame::LoadPage: asynchronous, Ready follows the load.
    virtual void LoadPage(const std::wstring& pageFile) = 0;
    virtual void SetEventSink(IViewEvent* sink) = 0;
    virtual boost::intrusive_ptr<IDocument> GetDocument() = 0;
    // As IFrame::FindElement, also before the page has loaded; the window's frame slots and frame containers
    // are such elements (IElement::AddFrame, IElement::ShowFrame).
    virtual boost::intrusive_ptr<IElement> FindElement(const std::wstring& selector) = 0;
    // Shows the page again after the interface language changed: every element with the attribute "localize"
    // gets the translation, in the process's global locale, of the text the page file gave it; frames shown in
    // the window follow.
    virtual void Refresh() = 0;
    // As SetWindowPos: insertAfter is a WindowPosition place, flags WindowPosition flags.
    virtual void SetPosition(std::intptr_t insertAfter, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::uint32_t flags) = 0;
    // Closes the window for good: hidden, no longer usable for showing; closing the main window ends the loop.
    virtual void Close() = 0;
    virtual void Hide() = 0;
    // The window's rectangle in screen coordinates.
    virtual void GetRect(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) = 0;
    // set false clears the bits from the window style, true sets them.
    virtual void ModifyStyle(bool set, std::uint32_t bits) = 0;
    virtual void ModifyExStyle(bool set, std::uint32_t bits) = 0;
    virtual void Show() = 0;
    // Makes the window exist, hidden, ready to be shown; true when it exists.
    virtual bool Create() = 0;
    // Centres the window on the work area.
    virtual void Center() = 0;
    // Brings a minimized window back and shows it.
    virtual void Restore() = 0;
    virtual void Minimize() = 0;
    virtual void BringToFront() = 0;
    // The dialogs are answered by the factory's dialog responder; an empty path is a cancelled dialog. filter is a
    // list of description and pattern texts, each ended by a zero character, the list by a second one.
    virtual boost::filesystem::path ChooseFolder(bool allowNewFolder) = 0;
    virtual boost::filesystem::path ChooseFileToOpen(const wchar_t* filter, std::uint32_t flags) = 0;
    virtual boost::filesystem::path ChooseFileToSave(const wchar_t* filter, const wchar_t* proposedName,
                                                     const wchar_t* defaultExtension, std::uint32_t flags) = 0;
    // The window icon: an icon resource of a module (the program's own module handle), by resource id.
    virtual void SetIcon(void* module, std::uint32_t resourceId) = 0;
    // The user asks to close the window (its system menu, the keyboard). With a slot connected the slots decide
    // (usually by calling Close); with none the window closes.
    virtual boost::signals2::connection ConnectCloseRequest(const boost::function<void()>& slot) = 0;
};

}  // namespace MarkupFrame
