#pragma once

#include "CancellingDialogResponder.h"
#include "GuiLoopImpl.h"
#include "ResourcesImpl.h"
#include "ScreenImpl.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MarkupFrame {
namespace Detail {

struct PageState;
struct TrayData;
class WindowImpl;

// What every window, frame and icon of one factory shares. Pages hold it, so it lives as long as the factory
// or any of its pages. mutex_ guards the registries, the screen, the responder and the problem list; the loop,
// resources and own screen are fixed at creation.
class FactoryState : public std::enable_shared_from_this<FactoryState> {
  public:
    static std::shared_ptr<FactoryState> Create();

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
};

// Reports through the factory when there is one, else only logs.
void ReportProblem(const std::shared_ptr<FactoryState>& factory, const std::string& function, const std::string& text);

}  // namespace Detail
}  // namespace MarkupFrame
