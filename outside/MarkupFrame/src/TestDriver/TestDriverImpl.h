#pragma once

#include "FactoryState.h"
#include "GuiLoopImpl.h"
#include "MarkupFrame/ITestDriver.h"
#include "Node.h"

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// The test driver of one factory. Every action on pages runs on the loop's thread (Invoke).
class TestDriverImpl : public ITestDriver {
  public:
    explicit TestDriverImpl(std::shared_ptr<FactoryState> state) : state_(std::move(state)) {}

    std::size_t RunUntilIdle() override;
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override;
    boost::intrusive_ptr<IDocument> FindPage(const std::wstring& pageFile) override;
    boost::intrusive_ptr<IElement> Find(const boost::intrusive_ptr<IDocument>& document,
                                        const std::wstring& selector) override;
    std::wstring PageError(const boost::intrusive_ptr<IDocument>& document) override;
    std::string Dump(const boost::intrusive_ptr<IDocument>& document) override;
    bool IsShown(const boost::intrusive_ptr<IElement>& element) override;
    std::wstring VisibleText(const boost::intrusive_ptr<IElement>& element) override;
    bool Click(const boost::intrusive_ptr<IElement>& element) override;
    bool Type(const boost::intrusive_ptr<IElement>& element, const std::wstring& text) override;
    bool Select(const boost::intrusive_ptr<IElement>& element, std::int32_t value) override;
    bool SetDateTime(const boost::intrusive_ptr<IElement>& element, const boost::posix_time::ptime& value) override;
    bool ChooseMenuItem(const boost::intrusive_ptr<IElement>& element) override;
    bool Activate(const boost::intrusive_ptr<IElement>& element) override;
    bool FollowLink(const boost::intrusive_ptr<IElement>& element) override;
    bool Focus(const boost::intrusive_ptr<IElement>& element) override;
    TableRequest RequestRows(const boost::intrusive_ptr<IElement>& table) override;
    TableRequest ScrollTable(const boost::intrusive_ptr<IElement>& table, std::uint64_t offset) override;
    boost::intrusive_ptr<IWindow> FindWindow(const std::wstring& pageFile) override;
    WindowState GetWindowState(const boost::intrusive_ptr<IWindow>& window) override;
    void RequestClose(const boost::intrusive_ptr<IWindow>& window) override;
    std::size_t TrayCount() override;
    TrayState GetTrayState(std::size_t index) override;
    bool RaiseTrayEvent(std::size_t index, TrayNotification notification) override;
    void SetWorkArea(const Rect& workArea) override;
    void SetCursorPosition(const Point& position) override;
    std::vector<std::string> TakeProblems() override;

  private:
    // Runs the work on the loop's thread: here when this thread may do the loop's work (GuiLoopImpl::MayRunHere),
    // else posted and waited for, also while the loop's own thread has yet to start running it. Should the loop
    // become this thread's meanwhile, this thread runs it until the work is done. Throws what the work throws;
    // std::future_error when the loop ended before the work ran.
    template <class Work>
    auto Invoke(Work work) -> decltype(work()) {
        typedef decltype(work()) Result;
        const boost::intrusive_ptr<GuiLoopImpl>& loop = state_->Loop();
        if (loop->MayRunHere()) {
            // Work run here runs outside any loop action, so the view hears of its changes from here.
            const ReportAfter report(*loop);
            return work();
        }
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> result = task->get_future();
        // Only the action holds the work, so a loop that ends without running it releases it, and the wait ends.
        state_->Post([task = std::move(task)] { (*task)(); });
        WaitFor(result);
        return result.get();
    }

    class ReportAfter {
      public:
        explicit ReportAfter(GuiLoopImpl& loop) : loop_(loop) {}
        ~ReportAfter() { loop_.ReportChanges(); }
        ReportAfter(const ReportAfter&) = delete;
        ReportAfter& operator=(const ReportAfter&) = delete;

      private:
        GuiLoopImpl& loop_;
    };

    // Waits until the future is ready, running the loop here whenever it is this thread's to run.
    template <class Result>
    void WaitFor(const std::future<Result>& result) {
        const boost::intrusive_ptr<GuiLoopImpl>& loop = state_->Loop();
        const auto done = [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (!loop->MayRunHere()) continue;
            try {
                loop->RunUntil(done, std::chrono::milliseconds(20));
            } catch (const std::logic_error&) {
                // Another thread took the loop up again; it will run the work.
            }
        }
    }

    // The node of an element that is in a page; throws otherwise.
    std::shared_ptr<Node> PageNode(const boost::intrusive_ptr<IElement>& element);
    const std::shared_ptr<FactoryState> state_;
};

}  // namespace Detail
}  // namespace MarkupFrame
