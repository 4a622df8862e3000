/*
 * Builds and keeps what the windows, frames and icons of one factory share. Create wires up the
 * loop, resources, own screen and own responder and lets the view maker add observers; afterwards
 * windows, pages and trays register here and problems gather in a bounded list. One non-recursive
 * mutex covers the registries, the current screen and responder, and the problems. Calls to the
 * loop and the view handles go without it.
 */
#include "FactoryState.h"

#include "FunctionAction.h"
#include "Logger/Log.h"
#include "Node.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"
#include "TrayImpl.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace {

constexpr std::size_t maximumProblems = 1000;

// Compacts the list in place while collecting: live entries slide down over expired ones in their
// old order and the tail is cut off, so A, expired, B becomes A, B. The caller must hold the
// mutex; the strong pointers returned keep the entries alive after it is released.
template <class T>
std::vector<std::shared_ptr<T>> LiveEntries(std::vector<std::weak_ptr<T>>& entries) {
    std::vector<std::shared_ptr<T>> live;
    auto kept = entries.begin();
    for (auto& entry : entries) {
        if (std::shared_ptr<T> strong = entry.lock()) {
            live.push_back(strong);
            *kept++ = entry;
        }
    }
    entries.erase(kept, entries.end());
    return live;
}

}  // namespace

// Several observers of one loop, told in the order they were added; one that throws does not keep the others
// from hearing.
class ViewObservers : public IViewObserver {
  public:
    void Add(std::shared_ptr<IViewObserver> observer) { observers_.push_back(std::move(observer)); }

    void LoopStarted() override {
        Each([](IViewObserver& observer) { observer.LoopStarted(); });
    }
    void ModelMayHaveChanged() override {
        Each([](IViewObserver& observer) { observer.ModelMayHaveChanged(); });
    }
    void LoopEnded() override {
        Each([](IViewObserver& observer) { observer.LoopEnded(); });
    }

  private:
    template <class Call>
    void Each(Call call) {
        // The first exception is kept until the last observer has been called and then passed on
        // to the caller; later ones are dropped.
        std::exception_ptr first;
        for (const std::shared_ptr<IViewObserver>& observer : observers_) {
            try {
                call(*observer);
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
    }

    std::vector<std::shared_ptr<IViewObserver>> observers_;
};

std::shared_ptr<FactoryState> FactoryState::Create(const ViewMaker& makeViews) {
    std::shared_ptr<FactoryState> state(new FactoryState());
    // The state owns the loop and this handler goes to the loop, so capturing the state strongly
    // could keep both alive for good. Once the state is gone, a problem is only logged.
    const std::weak_ptr<FactoryState> weak = state;
    state->loop_ = DllHelper::Create<GuiLoopImpl>([weak](const std::string& problem) {
        if (std::shared_ptr<FactoryState> factory = weak.lock())
            factory->ReportProblem("MarkupFrame::Detail::GuiLoopImpl::RunOne", problem);
        else
            CORVANE_LOG(L"MarkupFrame", Logger::LevelError, StringHelper::ToWide(problem));
    });
    state->resources_ = DllHelper::Create<ResourcesImpl>();
    state->ownScreen_ = DllHelper::Create<ScreenImpl>();
    state->ownResponder_ = DllHelper::Create<CancellingDialogResponder>();
    auto observers = std::make_shared<ViewObservers>();
    if (makeViews) {
        // The loop, resources and own screen exist by now, but Screen() and Responder() still give
        // null during this call, as both are set further down.
        Views views = makeViews(state);
        for (std::shared_ptr<IViewObserver>& observer : views.observers) observers->Add(std::move(observer));
        if (views.responder) state->ownResponder_ = std::move(views.responder);
    }
    state->SetViewObserver(observers);
    state->screen_ = state->ownScreen_;
    state->responder_ = state->ownResponder_;
    return state;
}

boost::intrusive_ptr<IScreen> FactoryState::Screen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return screen_;
}

void FactoryState::SetScreen(boost::intrusive_ptr<IScreen> screen) {
    // Declared before the lock and so destroyed after the unlock: releasing the old screen may run
    // its destructor, which would deadlock if it called back here under the mutex.
    boost::intrusive_ptr<IScreen> previous;
    std::lock_guard<std::mutex> lock(mutex_);
    previous.swap(screen_);
    screen_ = screen ? std::move(screen) : boost::intrusive_ptr<IScreen>(ownScreen_);
}

boost::intrusive_ptr<IDialogResponder> FactoryState::Responder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return responder_;
}

void FactoryState::SetResponder(boost::intrusive_ptr<IDialogResponder> responder) {
    // Outlives the lock for the same reason as in SetScreen.
    boost::intrusive_ptr<IDialogResponder> previous;
    std::lock_guard<std::mutex> lock(mutex_);
    previous.swap(responder_);
    responder_ = responder ? std::move(responder) : ownResponder_;
}

void FactoryState::Post(std::function<void()> work) { loop_->Post(DllHelper::Create<FunctionAction>(std::move(work))); }

void FactoryState::ReportProblem(const std::string& function, const std::string& text) {
    CORVANE_LOG_FUNCTION(L"MarkupFrame", function, Logger::LevelError, StringHelper::ToWide(text));
    std::lock_guard<std::mutex> lock(mutex_);
    if (problems_.size() == maximumProblems) problems_.erase(problems_.begin());
    problems_.push_back(text);
}

std::vector<std::string> FactoryState::TakeProblems() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap empties the list, so a problem is handed out once.
    std::vector<std::string> taken;
    taken.swap(problems_);
    return taken;
}

void FactoryState::AddPage(const std::shared_ptr<PageState>& page) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_.push_back(page);
}

std::vector<std::shared_ptr<PageState>> FactoryState::Pages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return LiveEntries(pages_);
}

void FactoryState::AddTray(const std::shared_ptr<TrayData>& tray) {
    std::lock_guard<std::mutex> lock(mutex_);
    trays_.push_back(tray);
}

std::vector<std::shared_ptr<TrayData>> FactoryState::Trays() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<TrayData>> live = LiveEntries(trays_);
    // An icon that is no longer alive may still have an owner; it is left out of the result but
    // stays registered until its last owner lets go.
    live.erase(std::remove_if(live.begin(), live.end(), [](const auto& tray) { return !tray->alive; }), live.end());
    return live;
}

void FactoryState::AddWindow(WindowImpl* window) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.push_back(window);
}

void FactoryState::RemoveWindow(WindowImpl* window) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

// RemoveWindow waits for the same mutex, so no window can leave the list during the walk. For that
// reason visit must not call a method that locks it, such as Screen(). Returning false ends the
// walk early.
void FactoryState::VisitWindows(const std::function<bool(WindowImpl&)>& visit) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (WindowImpl* window : windows_)
        if (!visit(*window)) return;
}

// The claim is never given back, not even when the main window is removed.
bool FactoryState::ClaimMainWindow() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mainWindowClaimed_) return false;
    mainWindowClaimed_ = true;
    return true;
}

void FactoryState::SetViewObserver(std::shared_ptr<IViewObserver> observer) { loop_->SetObserver(std::move(observer)); }

std::uint64_t FactoryState::ModelVersion() const { return ModelChanges(); }

// Replaces the whole map, so a handle missing from the new one no longer resolves.
void FactoryState::SetViewHandles(std::unordered_map<std::uint64_t, std::weak_ptr<Node>> handles) {
    viewHandles_ = std::move(handles);
}

std::shared_ptr<Node> FactoryState::ViewNode(std::uint64_t handle) const {
    const auto found = viewHandles_.find(handle);
    return found == viewHandles_.end() ? nullptr : found->second.lock();
}

void ReportProblem(const std::shared_ptr<FactoryState>& factory, const std::string& function, const std::string& text) {
    if (factory) {
        factory->ReportProblem(function, text);
        return;
    }
    CORVANE_LOG_FUNCTION(L"MarkupFrame", function, Logger::LevelError, StringHelper::ToWide(text));
}

}  // namespace Detail
}  // namespace MarkupFrame
