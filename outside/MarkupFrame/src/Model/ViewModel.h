#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace MarkupFrame {
namespace Detail {

class FactoryState;

// What the browser view needs of the page model, and what the model tells the view. The model side
// (snapshots, actions, the hooks) runs on the loop's thread only; the view's server thread never touches the
// page tree: it takes the snapshots the loop's thread made and posts actions back to the loop.

// One user action from the browser, naming an element by its handle (the "data-handle" of the snapshot).
struct ViewAction {
    enum class Kind { Click, Select, Input, MenuItem, DateTime, Scroll };
    Kind kind = Kind::Click;
    std::uint64_t handle = 0;
    // Select: the chosen option's value in decimal (the "value" the snapshot gives the option); Input: the new
    // text (UTF-8); DateTime: "YYYY-MM-DDTHH:MM:SS" or "YYYY-MM-DDTHH:MM" as a datetime-local input gives it
    // (local time, as the page's date-time facet keeps it), empty to clear it; Scroll: the data position the
    // table's first data row is to show, in decimal (the browser's wheel, keys and scroll bar); empty otherwise. A
    // check box is a Click, which names the element pressed (the innermost under the pointer): the model clicks the
    // control it is part of (RunViewAction).
    std::string value;
};

// The window as the browser draws it.
struct WindowSnapshot {
    // The model's change counter when the snapshot was made (FactoryState::ModelVersion).
    std::uint64_t version = 0;
    // False while no main window exists or it is not shown; html is then empty.
    bool shown = false;
    // The main window's document with every element that holds frames followed, inside it, by the page of the
    // frame it shows (recursively; the light box is such an element), as HTML: every element carries
    // data-handle, the model's state is written out as attributes (hidden, disabled, checked, selected, value,
    // data-datetime, data-progress; a list's "value" is its chosen option's, -1 when it chose none, and each
    // option's "value" is the one a Select action names), and no script element, event handler attribute or
    // javascript: address is left in it. html, head and body are div elements with data-tag (head hidden); each
    // page's root carries data-page with its file; relative href and src addresses are the skin's files, under
    // "skin/". PageForm::View in PageMarkup.h has the whole form.
    std::string html;
    // The text of the page's head title.
    std::string title;
    bool minimized = false;
    bool topMost = false;
    std::uint64_t frontOrder = 0;
    std::uintptr_t iconModule = 0;
    std::uint32_t iconId = 0;
};

// Told by the model, on the loop's thread. Set once on the factory before its loop runs
// (FactoryState::SetViewObserver). The loop holds the observer, so the observer must hold the factory's state
// weakly, or the two are never released. What an observer throws is reported as a problem of the loop.
class IViewObserver {
  public:
    virtual ~IViewObserver() = default;
    // IGuiLoop::Run began; the view starts its server thread here. ModelMayHaveChanged follows at once.
    virtual void LoopStarted() = 0;
    // After each loop action, and after each piece of test-driver work run outside a loop action, when the
    // model's change counter moved since the last call: the model may have changed (compare
    // FactoryState::ModelVersion). Also once right after LoopStarted, whatever the counter did. Before Run, the
    // driver's work may call it on the loop's own thread.
    virtual void ModelMayHaveChanged() = 0;
    // IGuiLoop::Run is about to return; the view stops and joins its server thread here.
    virtual void LoopEnded() = 0;
};

// Model side, loop's thread only.
// Also keeps the handles of the elements it wrote, for RunViewAction: a handle of an older snapshot finds its
// element only while the element is still in the composition.
WindowSnapshot ComposeMainWindow(FactoryState& state);
// Runs a browser action through the same unit as the test driver's Click, Type, Select, SetDateTime and
// ChooseMenuItem; false when dropped (a handle the last composition did not write or of an element gone since, a
// hidden or disabled element or one in a window not shown, no such option, unreadable text).
bool RunViewAction(FactoryState& state, const ViewAction& action);
// The window's close button: as the user's close request of the main window (IWindow::ConnectCloseRequest).
void RequestMainWindowClose(FactoryState& state);
// The minimized window's Restore in the browser: as a task bar restores it (IWindow::Restore).
void RestoreMainWindow(FactoryState& state);

}  // namespace Detail
}  // namespace MarkupFrame
