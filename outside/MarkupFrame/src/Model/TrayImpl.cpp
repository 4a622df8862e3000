#include "TrayImpl.h"

#include "ElementImpl.h"
#include "ExceptionText.h"
#include "Logger/Log.h"

namespace MarkupFrame {
namespace Detail {

TrayImpl::TrayImpl(const std::shared_ptr<FactoryState>& factory)
    : factory_(factory), data_(std::make_shared<TrayData>()) {
    factory_->AddTray(data_);
}

// Every change of what the icon shows is a change of the model: the session bus's publisher hears of it as the
// browser view does of a page's.
TrayImpl::~TrayImpl() {
    data_->alive = false;
    data_->shown = false;
    data_->sink = nullptr;
    data_->menu.reset();
    data_->namedMenu.reset();
    NoteModelChange();
}

void TrayImpl::SetEventSink(ITrayEvent* sink) { data_->sink = sink; }

void TrayImpl::Show() {
    data_->shown = true;
    NoteModelChange();
}

void TrayImpl::Hide() {
    data_->shown = false;
    data_->menu.reset();
    NoteModelChange();
}

void TrayImpl::SetIcon(std::uint32_t resourceId) {
    data_->iconId = resourceId;
    NoteModelChange();
}

void TrayImpl::SetToolTip(const std::wstring& text) {
    data_->toolTip = text;
    NoteModelChange();
}

void TrayImpl::HideMenu() {
    data_->menu.reset();
    NoteModelChange();
}

void TrayImpl::ShowMenu(const boost::intrusive_ptr<IElement>& menu) {
    const std::shared_ptr<Node> node = NodeOf(menu.get());
    if (!node) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "ShowMenu was given no element of a loaded page");
        return;
    }
    data_->menu = node;
    data_->namedMenu = node;
    NoteModelChange();
}

void TrayImpl::SetMenu(const boost::intrusive_ptr<IElement>& menu) {
    const std::shared_ptr<Node> node = NodeOf(menu.get());
    if (!node) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "SetMenu was given no element of a loaded page");
        return;
    }
    data_->namedMenu = node;
    NoteModelChange();
}

bool RaiseTrayNotification(FactoryState& factory, std::size_t index, TrayNotification notification) {
    const std::vector<std::shared_ptr<TrayData>> trays = factory.Trays();
    if (index >= trays.size() || !trays[index]->shown) return false;
    ITrayEvent* const sink = trays[index]->sink;
    if (!sink) return true;
    try {
        switch (notification) {
            case TrayNotification::MouseMove:
                sink->MouseMove();
                break;
            case TrayNotification::LeftButtonClick:
                sink->LeftButtonClick();
                break;
            case TrayNotification::LeftButtonDoubleClick:
                sink->LeftButtonDoubleClick();
                break;
            case TrayNotification::RightButtonClick:
                sink->RightButtonClick();
                break;
        }
    } catch (...) {
        factory.ReportProblem(CORVANE_LOG_FUNCTION_NAME,
                              "A notification of the icon failed in its sink: " + CurrentExceptionText());
    }
    return true;
}

}  // namespace Detail
}  // namespace MarkupFrame
