#include "ViewModel.h"

#include "Facets.h"
#include "FactoryState.h"
#include "PageMarkup.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"
#include "UserActions.h"
#include "WindowImpl.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <regex>
#include <tuple>

namespace MarkupFrame {
namespace Detail {

namespace {

// The main window with a reference of its own, or null.
boost::intrusive_ptr<WindowImpl> MainWindow(FactoryState& state) {
    boost::intrusive_ptr<WindowImpl> found;
    state.VisitWindows([&](WindowImpl& window) {
        if (!window.Data()->isMain || !window.TryAddRef()) return true;
        found = boost::intrusive_ptr<WindowImpl>(&window, false);
        return false;
    });
    return found;
}

// The window the view draws, with a reference of its own, or null: the main window while it is shown (minimized
// too, which draws as its bar), else the front-most window that is shown (the latest brought to front, then a
// top-most one, then the latest made), else the main window for its state. A program whose main window never
// shows (the tray's is its menu) is drawn by its pop-ups.
boost::intrusive_ptr<WindowImpl> DrawnWindow(FactoryState& state) {
    boost::intrusive_ptr<WindowImpl> main = MainWindow(state);
    if (main) {
        std::lock_guard<std::mutex> lock(main->Data()->mutex);
        const WindowState& shown = main->Data()->state;
        if (shown.visible && !shown.closed) return main;
    }
    boost::intrusive_ptr<WindowImpl> front;
    std::tuple<std::uint64_t, bool, std::size_t> best{0, false, 0};
    std::size_t made = 0;
    state.VisitWindows([&](WindowImpl& window) {
        ++made;
        if (window.Data()->isMain) return true;
        std::tuple<std::uint64_t, bool, std::size_t> rank;
        {
            std::lock_guard<std::mutex> lock(window.Data()->mutex);
            const WindowState& shown = window.Data()->state;
            if (!shown.visible || shown.closed || shown.minimized) return true;
            rank = {shown.frontOrder, shown.topMost, made};
        }
        if (front && rank < best) return true;
        if (!window.TryAddRef()) return true;
        front = boost::intrusive_ptr<WindowImpl>(&window, false);
        best = rank;
        return true;
    });
    return front ? front : main;
}

// The text of the page's title (the first "title" in its "head").
std::string PageTitle(const PageState& page) {
    if (!page.root) return std::string();
    std::string title;
    VisitElements(page.root, true, [&](const std::shared_ptr<Node>& element) {
        const std::shared_ptr<Node> parent = element->parent.lock();
        if (element->name != "title" || !parent || parent->name != "head") return true;
        title = TextContent(*element);
        return false;
    });
    return title;
}

// The browser's date-time text: "YYYY-MM-DDTHH:MM" with seconds (and a fraction) or without, or a date alone;
// empty clears the value. False for anything else.
bool ReadDateTime(const std::string& text, boost::posix_time::ptime& value) {
    if (text.empty()) {
        value = boost::posix_time::ptime();
        return true;
    }
    static const std::regex form(R"(\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d{1,6})?)?)?)");
    if (!std::regex_match(text, form)) return false;
    value = StringHelper::ParseTimeText(text.size() == 16 ? text + ":00" : text);
    return !value.is_special();
}

// A table's data position as the browser sends it: decimal digits only, within 64 bits.
std::optional<std::uint64_t> ReadOffset(const std::string& text) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

// The element a press on the node clicks. A browser names the innermost element under the pointer, where the page
// means the control around it: anything inside a button or link is that button or link; else the nearest element,
// from the one pressed up, that is a control (an input, list, option, label, list item or table row) or carries an
// id (a page listens to elements by id); else the element pressed.
std::shared_ptr<Node> ClickTarget(const std::shared_ptr<Node>& pressed) {
    for (std::shared_ptr<Node> step = pressed->parent.lock(); step; step = step->parent.lock())
        if (step->name == "button" || step->name == "a") return step;
    static const char* const controls[] = {"button", "a", "input", "select", "option", "label", "li"};
    for (std::shared_ptr<Node> step = pressed; step; step = step->parent.lock()) {
        if (step->HasAttribute("id") || IsTableRow(*step)) return step;
        for (const char* control : controls)
            if (step->name == control) return step;
    }
    return pressed;
}

}  // namespace

WindowSnapshot ComposeMainWindow(FactoryState& state) {
    WindowSnapshot snapshot;
    snapshot.version = state.ModelVersion();
    const boost::intrusive_ptr<WindowImpl> window = DrawnWindow(state);
    ViewHandles handles;
    if (window) {
        const std::shared_ptr<WindowData>& data = window->Data();
        {
            std::lock_guard<std::mutex> lock(data->mutex);
            const WindowState& shown = data->state;
            snapshot.shown = shown.visible && !shown.minimized && !shown.closed;
            snapshot.minimized = shown.minimized;
            snapshot.topMost = shown.topMost;
            snapshot.frontOrder = shown.frontOrder;
            snapshot.iconModule = reinterpret_cast<std::uintptr_t>(shown.iconModule);
            snapshot.iconId = shown.iconId;
        }
        const PageState& page = *window->Page();
        snapshot.title = PageTitle(page);
        snapshot.shown = snapshot.shown && page.root;
        if (snapshot.shown) WritePage(page, PageForm::View, snapshot.html, &handles);
    }
    state.SetViewHandles(std::move(handles));
    return snapshot;
}

bool RunViewAction(FactoryState& state, const ViewAction& action) {
    const std::shared_ptr<Node> node = state.ViewNode(action.handle);
    if (!node || !PageOf(node)) return false;
    UserActions actions(state);
    switch (action.kind) {
        case ViewAction::Kind::Click:
            return actions.Usable(node) && actions.Click(ClickTarget(node));
        case ViewAction::Kind::Select: {
            const std::optional<std::int32_t> value = ReadInteger(action.value);
            return value && actions.Select(node, *value);
        }
        case ViewAction::Kind::Input:
            return actions.Type(node, action.value);
        case ViewAction::Kind::MenuItem:
            return actions.ChooseMenuItem(node);
        case ViewAction::Kind::DateTime: {
            boost::posix_time::ptime value;
            return ReadDateTime(action.value, value) && actions.SetDateTime(node, value);
        }
        case ViewAction::Kind::Scroll: {
            const std::optional<std::uint64_t> offset = ReadOffset(action.value);
            return offset && actions.ScrollTable(node, *offset, true).has_value();
        }
    }
    return false;
}

void RequestMainWindowClose(FactoryState& state) {
    const boost::intrusive_ptr<WindowImpl> window = DrawnWindow(state);
    if (!window) return;
    // Closing the main window ends the program; another window (a pop-up) is hidden, or its program decides
    // through its close-request slots, as its own close button does; it is never closed for good from here.
    if (window->Data()->isMain || !window->Data()->closeRequest.empty())
        window->RequestClose();
    else
        window->Hide();
}

void RestoreMainWindow(FactoryState& state) {
    if (const boost::intrusive_ptr<WindowImpl> window = DrawnWindow(state)) window->Restore();
}

}  // namespace Detail
}  // namespace MarkupFrame
