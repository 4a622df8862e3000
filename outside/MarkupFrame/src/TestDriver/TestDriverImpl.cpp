/*
 * Lets a test act as the user of one factory's pages, windows and tray icons. Work on pages is
 * handed as a lambda to Invoke, which runs it on the loop's thread and waits, so the lambdas can
 * capture the caller's arguments by reference and their exceptions reach the caller. Element
 * actions first turn the element into a node with PageNode and then go through a UserActions
 * object. RunUntil posts its own work instead, because it has to give up at a deadline. Window
 * state, screen settings and problems are reached directly, without waiting for the loop.
 */
#include "TestDriverImpl.h"

#include "DocumentImpl.h"
#include "ElementImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ExceptionText.h"
#include "Facets.h"
#include "Logger/Log.h"
#include "PageMarkup.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"
#include "TrayImpl.h"
#include "UserActions.h"
#include "WindowImpl.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace MarkupFrame {
namespace Detail {

namespace {

using StringHelper::ToNarrow;
using StringHelper::ToWide;

constexpr std::size_t idleLimit = 1000000;

// Find, PageError and Dump call this before Invoke, so a foreign document throws at once on the
// caller's thread instead of waiting for the loop.
std::shared_ptr<PageState> DocumentPage(const boost::intrusive_ptr<IDocument>& document) {
    const std::shared_ptr<PageState> page = PageOfDocument(document.get());
    if (!page) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No document of this library"));
    return page;
}

}  // namespace

// Goes ahead when the loop runs on another thread or when this thread may run it; in the remaining
// case it throws instead of waiting.
std::size_t TestDriverImpl::RunUntilIdle() {
    // Running the loop's actions here while the loop's own thread may still be setting up its pages would run
    // them beside that thread's work.
    if (!state_->Loop()->IsRunningElsewhere() && !state_->Loop()->MayRunHere())
        throw std::logic_error("The user-interface loop is another thread's to run");
    return state_->Loop()->RunUntilIdle(idleLimit);
}

// Gives true once a look at the condition finds it met, and false when the time is up or the loop
// has ended. Each round either runs the loop here or posts one look to the loop's thread, because
// the right to run the loop can change hands during the wait.
bool TestDriverImpl::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const boost::intrusive_ptr<GuiLoopImpl>& loop = state_->Loop();
    const boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System();
    const auto deadline = clock->Steady() + timeout;
    // Never negative: 250 ms into a timeout of 200 ms this gives 0, not -50. Less than a whole
    // millisecond counts as 0 too.
    const auto left = [&clock, &deadline] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock->Steady()),
                        std::chrono::milliseconds(0));
    };
    for (;;) {
        if (loop->MayRunHere()) {
            try {
                return loop->RunUntil(condition, left());
            } catch (const std::logic_error&) {
                // Another thread started running the loop meanwhile: the condition is looked at there.
            }
        }
        if (loop->Ended()) return false;
        // The condition reads pages, so it is looked at on the loop's thread, as often as the loop gets to it. A
        // look that comes too late must not run at all: the condition may refer to the caller's locals.
        struct Look {
            std::mutex mutex;
            bool abandoned = false;
            std::packaged_task<bool()> task;
        };
        // Shared with the posted action, which may still sit in the loop's queue after this
        // function has returned.
        auto look = std::make_shared<Look>();
        look->task = std::packaged_task<bool()>(condition);
        std::future<bool> met = look->task.get_future();
        state_->Post([look] {
            // Held while the condition runs, so the waiting side cannot give up in the middle of a
            // look. Either the look runs to its end or it is abandoned before it starts.
            std::lock_guard<std::mutex> lock(look->mutex);
            if (!look->abandoned) look->task();
        });
        // Waits in short steps to notice the deadline, the end of the loop, or the loop becoming
        // this thread's to run. Even a timeout of zero therefore leaves the first look about 5 ms
        // to happen.
        while (met.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (left().count() == 0 || loop->Ended()) {
                // Blocks until a look already under way has finished. Its answer is then ready and
                // is used, even if the deadline passed meanwhile; otherwise the look is marked and
                // can no longer run.
                std::lock_guard<std::mutex> lock(look->mutex);
                look->abandoned = true;
                if (met.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
                return false;
            }
            if (!loop->MayRunHere()) continue;
            // The loop has become this thread's: run it until it got to the condition.
            try {
                // Runs the loop for at most 20 ms at a time, or less when less is left, so that
                // the deadline is checked again in between.
                loop->RunUntil([&met] { return met.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                               std::min(left(), std::chrono::milliseconds(20)));
            } catch (const std::logic_error&) {
                // Another thread took the loop up again.
            }
        }
        try {
            // An exception thrown by the condition during a posted look comes out here; a false
            // answer goes on to the next round.
            if (met.get()) return true;
        } catch (const std::future_error&) {
            // The loop ended before it got to the condition.
            return false;
        }
        if (left().count() == 0) return false;
        // Keeps the rounds from flooding the loop with looks.
        clock->Sleep(std::chrono::milliseconds(5));
    }
}

// The first page with exactly this file name wins, upper and lower case being distinct; with none
// the result is null, whereas Find throws.
boost::intrusive_ptr<IDocument> TestDriverImpl::FindPage(const std::wstring& pageFile) {
    return Invoke([&]() -> boost::intrusive_ptr<IDocument> {
        for (const std::shared_ptr<PageState>& page : state_->Pages())
            if (page->pageFile == pageFile) return DllHelper::Create<DocumentImpl>(page);
        return nullptr;
    });
}

boost::intrusive_ptr<IElement> TestDriverImpl::Find(const boost::intrusive_ptr<IDocument>& document,
                                                    const std::wstring& selector) {
    const std::shared_ptr<PageState> page = DocumentPage(document);
    return Invoke([&] {
        // The query runs on the loop's thread, and a miss throws with the selector and the page's
        // name, so a test fails at the lookup and not later on a null element.
        boost::intrusive_ptr<IElement> element = document->QuerySelector(selector);
        if (!element)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No element matches \"" + ToNarrow(selector) +
                                                             "\" in page " + page->Name()));
        return element;
    });
}

std::wstring TestDriverImpl::PageError(const boost::intrusive_ptr<IDocument>& document) {
    const std::shared_ptr<PageState> page = DocumentPage(document);
    return Invoke([&] { return ToWide(page->error); });
}

std::string TestDriverImpl::Dump(const boost::intrusive_ptr<IDocument>& document) {
    const std::shared_ptr<PageState> page = DocumentPage(document);
    return Invoke([&] {
        std::string out;
        WritePage(*page, PageForm::Dump, out);
        return out;
    });
}

// Refuses a null element, one without a node and one whose node is in no page. It is called inside
// Invoke, so the check and the action after it happen in the same piece of work on the loop's
// thread.
std::shared_ptr<Node> TestDriverImpl::PageNode(const boost::intrusive_ptr<IElement>& element) {
    if (!element) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No element"));
    const std::shared_ptr<Node> node = NodeOf(element.get());
    if (!node || !PageOf(node)) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("The element is in no page"));
    return node;
}

bool TestDriverImpl::IsShown(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] { return UserActions(*state_).Shown(PageNode(element)); });
}

std::wstring TestDriverImpl::VisibleText(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] { return ToWide(TextContent(*PageNode(element), true)); });
}

bool TestDriverImpl::Click(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] { return UserActions(*state_).Click(PageNode(element)); });
}

// UserActions takes narrow text, so the conversion is made here.
bool TestDriverImpl::Type(const boost::intrusive_ptr<IElement>& element, const std::wstring& text) {
    return Invoke([&] { return UserActions(*state_).Type(PageNode(element), ToNarrow(text)); });
}

bool TestDriverImpl::Select(const boost::intrusive_ptr<IElement>& element, std::int32_t value) {
    return Invoke([&] { return UserActions(*state_).Select(PageNode(element), value); });
}

bool TestDriverImpl::SetDateTime(const boost::intrusive_ptr<IElement>& element, const boost::posix_time::ptime& value) {
    return Invoke([&] { return UserActions(*state_).SetDateTime(PageNode(element), value); });
}

bool TestDriverImpl::ChooseMenuItem(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] { return UserActions(*state_).ChooseMenuItem(PageNode(element)); });
}

// Hands the element to the sink's ElementAction; an element that is not usable gives false and the
// sink hears nothing.
bool TestDriverImpl::Activate(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] {
        const std::shared_ptr<Node> node = PageNode(element);
        UserActions actions(*state_);
        if (!actions.Usable(node)) return false;
        return actions.Deliver(node, "ElementAction", [](IViewEvent& sink, boost::intrusive_ptr<IElement> acting) {
            return sink.ElementAction(std::move(acting));
        });
    });
}

bool TestDriverImpl::FollowLink(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] {
        const std::shared_ptr<Node> node = PageNode(element);
        UserActions actions(*state_);
        if (!actions.Usable(node)) return false;
        return actions.Deliver(node, "HyperlinkClick", [](IViewEvent& sink, boost::intrusive_ptr<IElement> link) {
            return sink.HyperlinkClick(std::move(link));
        });
    });
}

// True means that the element was usable. FocusChanged has no result, so the lambda returns true
// only to fit Deliver, whose own result is ignored.
bool TestDriverImpl::Focus(const boost::intrusive_ptr<IElement>& element) {
    return Invoke([&] {
        const std::shared_ptr<Node> node = PageNode(element);
        UserActions actions(*state_);
        if (!actions.Usable(node)) return false;
        actions.Deliver(node, "FocusChanged", [](IViewEvent& sink, boost::intrusive_ptr<IElement> focused) {
            sink.FocusChanged(std::move(focused));
            return true;
        });
        return true;
    });
}

TableRequest TestDriverImpl::RequestRows(const boost::intrusive_ptr<IElement>& table) {
    return Invoke([&] {
        // The caller may pass the table itself or an element around it.
        const std::shared_ptr<Node> node = SelfOrDescendant(PageNode(table), "table");
        if (!node) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("The element holds no table"));
        return PageOf(node)->RequestRows(node);
    });
}

TableRequest TestDriverImpl::ScrollTable(const boost::intrusive_ptr<IElement>& table, std::uint64_t offset) {
    return Invoke([&] {
        UserActions actions(*state_);
        const std::optional<TableRequest> request = actions.ScrollTable(PageNode(table), offset, false);
        if (!request) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("The element holds no table"));
        return *request;
    });
}

boost::intrusive_ptr<IWindow> TestDriverImpl::FindWindow(const std::wstring& pageFile) {
    return Invoke([&] {
        boost::intrusive_ptr<IWindow> found;
        state_->VisitWindows([&](WindowImpl& window) {
            // Returning true goes on to the next window. A window whose last reference is gone is
            // passed over, so another live one with the same page can still be found.
            if (window.Page()->pageFile != pageFile || !window.TryAddRef()) return true;
            // TryAddRef has already taken the reference; false keeps the pointer from adding a
            // second one, which would never be released.
            found = boost::intrusive_ptr<IWindow>(&window, false);
            return false;
        });
        return found;
    });
}

// Needs no Invoke, since State takes the window's own mutex. The cast gives null for a null window
// as well, so that throws too.
WindowState TestDriverImpl::GetWindowState(const boost::intrusive_ptr<IWindow>& window) {
    WindowImpl* impl = dynamic_cast<WindowImpl*>(window.get());
    if (!impl) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No window of this library"));
    return impl->State();
}

void TestDriverImpl::RequestClose(const boost::intrusive_ptr<IWindow>& window) {
    WindowImpl* impl = dynamic_cast<WindowImpl*>(window.get());
    if (!impl) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No window of this library"));
    // Must run on the loop's thread, the only one on which closeRequest may be raised. The
    // caller's pointer keeps the window alive during the wait.
    Invoke([&] { impl->RequestClose(); });
}

std::size_t TestDriverImpl::TrayCount() {
    return Invoke([&] { return state_->Trays().size(); });
}

TrayState TestDriverImpl::GetTrayState(std::size_t index) {
    return Invoke([&] {
        // A copy of the list, whose shared pointers keep the data alive while it is read. An index
        // counts from 0 in the current list: with two icons, 2 throws.
        const std::vector<std::shared_ptr<TrayData>> trays = state_->Trays();
        if (index >= trays.size()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No such icon"));
        const TrayData& data = *trays[index];
        TrayState state;
        state.shown = data.shown;
        state.iconId = data.iconId;
        state.toolTip = data.toolTip;
        state.menu = ElementImpl::Wrap(data.menu);
        return state;
    });
}

bool TestDriverImpl::RaiseTrayEvent(std::size_t index, TrayNotification notification) {
    return Invoke([&] { return RaiseTrayNotification(*state_, index, notification); });
}

void TestDriverImpl::SetWorkArea(const Rect& workArea) { state_->OwnScreen()->SetWorkArea(workArea); }

void TestDriverImpl::SetCursorPosition(const Point& position) { state_->OwnScreen()->SetCursorPosition(position); }

// Failures that WindowImpl reports instead of throwing, such as a failed dialog or close-request
// slot, reach the test this way.
std::vector<std::string> TestDriverImpl::TakeProblems() { return state_->TakeProblems(); }

}  // namespace Detail
}  // namespace MarkupFrame
