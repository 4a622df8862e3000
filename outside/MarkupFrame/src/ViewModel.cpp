/*
 * Finds the main window among the factory's windows to pass it a close request, and stamps
 * snapshots with the model's version.
 */
#include "ViewModel.h"

#include "FactoryState.h"
#include "WindowImpl.h"

namespace MarkupFrame {
namespace Detail {

namespace {

// The main window with a reference of its own, or null.
boost::intrusive_ptr<WindowImpl> MainWindow(FactoryState& state) {
    boost::intrusive_ptr<WindowImpl> found;
    state.VisitWindows([&](WindowImpl& window) {
        if (!window.Data()->isMain || !window.TryAddRef()) return true;
        // TryAddRef already took this reference; false stops the pointer adding a second, which
        // nothing would release.
        found = boost::intrusive_ptr<WindowImpl>(&window, false);
        return false;
    });
    return found;
}

}  // namespace

WindowSnapshot ComposeMainWindow(FactoryState& state) {
    WindowSnapshot snapshot;
    snapshot.version = state.ModelVersion();
    return snapshot;
}

bool RunViewAction(FactoryState&, const ViewAction&) { return false; }

void RequestMainWindowClose(FactoryState& state) {
    // The held reference outlasts the call, even if closing drops others; without a main window
    // nothing happens.
    if (const boost::intrusive_ptr<WindowImpl> window = MainWindow(state)) window->RequestClose();
}

}  // namespace Detail
}  // namespace MarkupFrame
