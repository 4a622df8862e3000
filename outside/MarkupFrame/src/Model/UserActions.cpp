#include "UserActions.h"

#include "ElementImpl.h"
#include "Facets.h"
#include "Markup.h"
#include "PageState.h"
#include "TrayImpl.h"
#include "WindowData.h"

#include <mutex>
#include <vector>

namespace MarkupFrame {
namespace Detail {

namespace {

bool InTableRow(const Node& node) {
    for (std::shared_ptr<Node> current = node.parent.lock(); current; current = current->parent.lock())
        if (IsTableRow(*current)) return true;
    return false;
}

void Toggle(Node& node) {
    if (node.HasAttribute("checked"))
        node.RemoveAttribute("checked");
    else
        node.SetAttribute("checked", "checked");
}

bool ReportInput(IViewEvent& sink, boost::intrusive_ptr<IElement> changed) {
    sink.InputChanged(std::move(changed));
    return true;
}

}  // namespace

bool IsTableRow(const Node& node) {
    if (node.name != "tr") return false;
    const std::shared_ptr<Node> parent = node.parent.lock();
    return parent && parent->name == "table";
}

bool UserActions::Shown(const std::shared_ptr<Node>& node) {
    std::vector<std::shared_ptr<Node>> openMenus;
    for (const std::shared_ptr<TrayData>& tray : state_.Trays())
        if (tray->shown && tray->menu) openMenus.push_back(tray->menu);

    std::shared_ptr<Node> current = node;
    for (std::size_t hops = 0; hops <= MaximumDepth; ++hops) {
        std::shared_ptr<Node> top;
        for (std::shared_ptr<Node> step = current; step; step = step->parent.lock()) {
            if (step->HasAttribute("hidden")) return false;
            // An open icon menu is on the screen whatever its page's window does.
            for (const std::shared_ptr<Node>& menu : openMenus)
                if (menu == step) return true;
            top = step;
        }
        const std::shared_ptr<PageState> page = top->page.lock();
        if (!page) return false;
        if (page->host == PageState::Host::Window) {
            const std::shared_ptr<WindowData> data = page->window.lock();
            if (!data) return false;
            std::lock_guard<std::mutex> lock(data->mutex);
            return data->state.visible && !data->state.minimized && !data->state.closed;
        }
        // A frame that no element holds is a page on its own, as a test shows one view alone.
        const std::shared_ptr<Node> holder = page->container.lock();
        if (!holder) return true;
        if (holder->shownFrame != page) return false;
        current = holder;
    }
    return false;
}

bool UserActions::Usable(const std::shared_ptr<Node>& node) {
    for (std::shared_ptr<Node> step = node; step; step = step->parent.lock())
        if (step->HasAttribute("disabled")) return false;
    return Shown(node);
}

void UserActions::CloseMenusHolding(const Node& node) {
    for (const std::shared_ptr<TrayData>& tray : state_.Trays())
        if (tray->menu && IsAncestorOrSelf(tray->menu.get(), node)) tray->menu.reset();
}

bool UserActions::Deliver(const std::shared_ptr<Node>& node, const char* event,
                          const std::function<bool(IViewEvent&, boost::intrusive_ptr<IElement>)>& call) {
    const std::shared_ptr<PageState> page = PageOf(node);
    bool answer = false;
    if (page) page->Deliver(event, [&](IViewEvent& sink) { answer = call(sink, ElementImpl::Wrap(node)); });
    return answer;
}

bool UserActions::Click(const std::shared_ptr<Node>& node) {
    if (!Usable(node)) return false;
    const auto click = [](IViewEvent& sink, boost::intrusive_ptr<IElement> clicked) {
        sink.ButtonClick(std::move(clicked));
        return true;
    };
    const bool checkBox = IsInputOfType(*node, "checkbox");
    if (IsTableRow(*node) || (checkBox && InTableRow(*node))) {
        // A row's check mark (and a check box that is one) has changed by the time the click is reported.
        Toggle(*node);
        Deliver(node, "ButtonClick", click);
    } else if (checkBox) {
        Deliver(node, "ButtonClick", click);
        Toggle(*node);
    } else if (IsInputOfType(*node, "radio")) {
        Deliver(node, "ButtonClick", click);
        const std::string name = node->Attribute("name");
        if (!name.empty()) {
            VisitElements(TreeRoot(node), true, [&](const std::shared_ptr<Node>& other) {
                if (IsInputOfType(*other, "radio") && other->Attribute("name") == name)
                    other->RemoveAttribute("checked");
                return true;
            });
        }
        node->SetAttribute("checked", "checked");
    } else {
        Deliver(node, "ButtonClick", click);
    }
    CloseMenusHolding(*node);
    return true;
}

bool UserActions::Type(const std::shared_ptr<Node>& node, const std::string& text) {
    if (!Usable(node)) return false;
    SetNodeValue(node, text);
    Deliver(node, "InputChanged", ReportInput);
    return true;
}

bool UserActions::Select(const std::shared_ptr<Node>& node, std::int32_t value) {
    const std::shared_ptr<Node> select = SelfOrDescendant(node, "select");
    if (!select || !Usable(select) || !ChooseOption(select, value)) return false;
    Deliver(select, "SelectStateChanged", [](IViewEvent& sink, boost::intrusive_ptr<IElement> changed) {
        sink.SelectStateChanged(std::move(changed));
        return true;
    });
    return true;
}

bool UserActions::SetDateTime(const std::shared_ptr<Node>& node, const boost::posix_time::ptime& value) {
    if (!Usable(node)) return false;
    DllHelper::Create<DateTimeFacet>(node)->SetValue(value);
    Deliver(node, "InputChanged", ReportInput);
    return true;
}

bool UserActions::ChooseMenuItem(const std::shared_ptr<Node>& node) {
    if (!Usable(node)) return false;
    Deliver(node, "MenuItemClick", [](IViewEvent& sink, boost::intrusive_ptr<IElement> item) {
        sink.MenuItemClick(std::move(item));
        return true;
    });
    CloseMenusHolding(*node);
    return true;
}

std::optional<TableRequest> UserActions::ScrollTable(const std::shared_ptr<Node>& node, std::uint64_t offset,
                                                     bool asUser) {
    const std::shared_ptr<Node> table = node ? SelfOrDescendant(node, "table") : nullptr;
    const std::shared_ptr<PageState> page = table ? PageOf(table) : nullptr;
    if (!page || (asUser && !Shown(table))) return std::nullopt;
    if (table->tableOffset != offset) NoteModelChange();
    table->tableOffset = offset;
    return page->RequestRows(table);
}

}  // namespace Detail
}  // namespace MarkupFrame
