/*
 * Keeps a tray icon's state in a TrayData that the factory shares, which is how the test driver
 * sees it; the setters write it directly, without a lock.
 */
#include "TrayImpl.h"

#include "ElementImpl.h"
#include "Logger/Log.h"

namespace MarkupFrame {
namespace Detail {

TrayImpl::TrayImpl(const std::shared_ptr<FactoryState>& factory)
    : factory_(factory), data_(std::make_shared<TrayData>()) {
    factory_->AddTray(data_);
}

// Others may still hold the data, so it is marked dead and its raw sink pointer cleared.
TrayImpl::~TrayImpl() {
    data_->alive = false;
    data_->shown = false;
    data_->sink = nullptr;
    data_->menu.reset();
}

void TrayImpl::SetEventSink(ITrayEvent* sink) { data_->sink = sink; }

void TrayImpl::Show() { data_->shown = true; }

void TrayImpl::Hide() {
    data_->shown = false;
    data_->menu.reset();
}

void TrayImpl::SetIcon(std::uint32_t resourceId) { data_->iconId = resourceId; }

void TrayImpl::SetToolTip(const std::wstring& text) { data_->toolTip = text; }

void TrayImpl::HideMenu() { data_->menu.reset(); }

void TrayImpl::ShowMenu(const boost::intrusive_ptr<IElement>& menu) {
    const std::shared_ptr<Node> node = NodeOf(menu.get());
    // A refused element leaves the previous menu in place.
    if (!node) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "ShowMenu was given no element of a loaded page");
        return;
    }
    data_->menu = node;
}

}  // namespace Detail
}  // namespace MarkupFrame
