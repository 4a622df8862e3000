#pragma once

#include "CancellingDialogResponder.h"
#include "GuiLoopImpl.h"
#include "ResourcesImpl.h"
#include "ScreenImpl.h"
#include "ViewModel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace MarkupFrame {
namespace Detail {

struct Node;
struct PageState;
struct TrayData;
class WindowImpl;

// What every window, frame and icon of one factory shares. Pages hold it, so it lives as long as the factory
// or any of its pages. mutex_ guards the registries, the screen, the responder and the problem list; the loop,
// resources and own screen are fixed at creation. The view's handles are the loop's thread's.
class FactoryState : public std::enable_shared_from_this<FactoryState> {
  public:
    // The views that show a factory beside the program's own (the browser view, the tray's publisher on the
    // session bus): observers of its loop, told in this order (each holds the state weakly, see SetViewObserver),
    // and the one that answers its dialogs until the program names another responder (null: the factory's own,
    // which cancels). The model knows them only through these interfaces; the library attaches them.
    struct Views {
        std::vector<std::shared_ptr<IViewObserver>> observers;
        boost::intrusive_ptr<IDialogResponder> responder;
    };
    // Makes the views of a new factory, once, before its loop can run.
    using ViewMaker = std::function<Views(const std::shared_ptr<FactoryState>& state)>;

    // Without makeViews no view follows the factory: only the program's own pages and sinks see it.
    static std::shared_ptr<FactoryState> Create(const ViewMaker& makeViews = nullptr);

    const boost::intrusive_ptr<GuiLoopImpl>& Loop() const { return loop_; }
    const boost::intrusive_ptr<ResourcesImpl>& Resources() const { return resources_; }
    const boost::intrusive_ptr<ScreenImpl>& OwnScreen() const { return ownScreen_; }

    boost::intrusive_ptr<IScreen> Screen();
    void SetScreen(boost::intrusive_ptr<IScreen> screen);
    boost::intrusive_ptr<IDialogResponder> Responder();
    void SetResponder(boost::intrusive_ptr<IDialogResponder> responder);

    // Queues library work on the loop.
    void Post(std::function<void()> work);

    // Logs an error of the library (level 4000, under the given function name) and keeps it for the test
    // driver (the latest 1000).
    void ReportProblem(const std::string& function, const std::string& text);
    std::vector<std::string> TakeProblems();

    // Pages and icons are listed in creation order for the test driver; the lists hold them weakly.
    void AddPage(const std::shared_ptr<PageState>& page);
    std::vector<std::shared_ptr<PageState>> Pages();
    void AddTray(const std::shared_ptr<TrayData>& tray);
    std::vector<std::shared_ptr<TrayData>> Trays();
    // Windows register themselves while they live; visit runs under the lock.
    void AddWindow(WindowImpl* window);
    void RemoveWindow(WindowImpl* window);
    void VisitWindows(const std::function<bool(WindowImpl&)>& visit);

    // True for the first caller only: the first window is the main window.
    bool ClaimMainWindow();
    std::uint64_t NextFrontOrder() { return ++frontOrder_; }

    // The views, told on the loop's thread what the loop does (GuiLoopImpl): Create sets the observers of its
    // views; a test may set its own in their place. Set before the loop runs. The loop holds the observer, so it
    // must hold this state weakly (or not at all), else neither is ever released.
    void SetViewObserver(std::shared_ptr<IViewObserver> observer);
    // The model's change counter (NoteModelChange): equal values mean nothing changed in between. It counts
    // the changes of every factory of the process; a view only ever composes once too often for that.
    std::uint64_t ModelVersion() const;

    // The elements of the latest composition by their handles (held weakly, so an element that is gone is
    // found no more); the loop's thread only.
    void SetViewHandles(std::unordered_map<std::uint64_t, std::weak_ptr<Node>> handles);
    std::shared_ptr<Node> ViewNode(std::uint64_t handle) const;

  private:
    FactoryState() = default;

    boost::intrusive_ptr<GuiLoopImpl> loop_;
    boost::intrusive_ptr<ResourcesImpl> resources_;
    boost::intrusive_ptr<ScreenImpl> ownScreen_;
    boost::intrusive_ptr<IDialogResponder> ownResponder_;

    std::mutex mutex_;
    boost::intrusive_ptr<IScreen> screen_;
    boost::intrusive_ptr<IDialogResponder> responder_;
    std::vector<std::string> problems_;
    std::vector<std::weak_ptr<PageState>> pages_;
    std::vector<std::weak_ptr<TrayData>> trays_;
    std::vector<WindowImpl*> windows_;
    bool mainWindowClaimed_ = false;

    std::atomic<std::uint64_t> frontOrder_{0};

    std::unordered_map<std::uint64_t, std::weak_ptr<Node>> viewHandles_;
};

// Reports through the factory when there is one, else only logs.
void ReportProblem(const std::shared_ptr<FactoryState>& factory, const std::string& function, const std::string& text);

}  // namespace Detail
}  // namespace MarkupFrame
