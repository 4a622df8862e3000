#include "CorvaneDesktop/Scan/ScanSummaryView.h"

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/ISelectElement.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/PageElements.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <stdexcept>
#include <string>

namespace CorvaneDesktop {
namespace View {

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;

const wchar_t* const ResultTable = L"#scan-summary-result-table";
const wchar_t* const ActionToAll = L"#scan-summary-set-action-to-all";

const bool ScanSummaryViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                            L"ScanSummary", [] { return boost::make_shared<ScanSummary>(); }),
                                        true);

// The caption key of an action the lists offer; empty, with an error line, for another.
std::string ConvertToSelectCaptionText(std::int32_t value) {
    switch (value) {
        case ScanAction::Default:
            return "Recommended";
        case ScanAction::QuarMoveArch:
            return "Quarantine";
        case ScanAction::Disinfect:
            return "Disinfect";
        case ScanAction::Delete:
            return "Delete";
        case ScanAction::Skip:
            return "Ignore";
    }
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::ScanSummary::ConvertToSelectCaptionText", Logger::LevelError,
                         L"unknown scan action. action=" << value);
    return {};
}

void LogNoReport(const char* function) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"No report id");
}

}  // namespace

ScanSummary::ScanSummary() : BaseView(L"ScanSummary.htm", {}, MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanSummary::ConnectReady(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection ScanSummary::ConnectTableDataRequest(const TableDataSlot& slot) {
    return tableDataRequest_.connect(slot);
}
boost::signals2::connection ScanSummary::ConnectScanActionSelected(const ActionSlot& slot) {
    return actionSelected_.connect(slot);
}
boost::signals2::connection ScanSummary::ConnectScanActionToAllSelected(const ActionSlot& slot) {
    return actionToAllSelected_.connect(slot);
}
boost::signals2::connection ScanSummary::ConnectCleanClicked(const ReportSlot& slot) {
    return cleanClicked_.connect(slot);
}

void ScanSummary::SetReport(std::uint64_t report, std::uint64_t count) {
    report_ = report;
    count_ = count;
    // Each report starts with the recommended action for all.
    captionKey_ = ConvertToSelectCaptionText(ScanAction::Default);
    UpdateCaption();
    RefreshTable();
}

void ScanSummary::RefreshTable() { MarkupFrame::Detail::PageElements::RefreshTable(Document(), ResultTable); }

void ScanSummary::RefreshCaption() { UpdateCaption(); }

void ScanSummary::UpdateCaption() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const boost::intrusive_ptr<MarkupFrame::IElement> list = document->QuerySelector(ActionToAll);
    if (!list) return;
    // The caption names the last choice, "Recommended" among them, while the list shows no entry chosen.
    if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list->AsSelect()) select->SetSelectedValue(-1);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> caption = list->QuerySelector(L"caption"))
        caption->SetText(captionKey_.empty() ? std::wstring() : Presenter::Translate(captionKey_.c_str()));
}

void ScanSummary::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                   MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(ResultTable)) return;
    const std::uint64_t total = count_.value_or(0);
    request.total = total;
    const std::uint64_t rows = request.lastRow + 1 - request.firstRow;
    if (rows >= total) request.offset = 0;
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects;
    if (report_) tableDataRequest_(*report_, request.offset, rows, &objects);

    RowWindow::Draw(
        table, request, objects,
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
           const CorvaneServiceKernel::ScannerHistoryInfectedObject& object) {
            row->SetAttribute("db-id", std::to_wstring(object.Id));
            RowWindow::SetCellText(row, 0, CorvaneAntiMalwareEngine::ThreatType::ToString(object.ThreatType));
            RowWindow::SetCellText(row, 1, object.ThreatName);
            RowWindow::SetCellText(row, 2, ScanTexts::ShownPath(object.ObjectPath));
            const boost::intrusive_ptr<MarkupFrame::IElement> action = row->Child(3);
            if (!action) return;
            // Objects not yet processed get the choice; the others show what became of them.
            if (object.ObjectStatus == ObjectStatus::ScanFailed || object.ObjectStatus == ObjectStatus::Infected ||
                object.ObjectStatus == ObjectStatus::Suspicious) {
                action->SetAttribute("state", L"select");
                if (const boost::intrusive_ptr<MarkupFrame::IElement> list = action->QuerySelector(L"select"))
                    if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list->AsSelect())
                        select->SetSelectedValue(object.ScanAction);
            } else {
                action->SetAttribute("state", L"text");
                if (const boost::intrusive_ptr<MarkupFrame::IElement> text = action->QuerySelector(L"p"))
                    text->SetText(ObjectStatus::ToString(object.ObjectStatus));
            }
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            row->RemoveAttribute("db-id");
            for (std::size_t cell = 0; cell < 3; ++cell) RowWindow::SetCellText(row, cell, std::wstring());
            if (const boost::intrusive_ptr<MarkupFrame::IElement> action = row->Child(3))
                action->SetAttribute("state", std::wstring());
        });
}

void ScanSummary::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    const char* const function = "CorvaneDesktop::View::ScanSummary::SelectStateChanged";
    if (!element) return;
    if (!report_) {
        LogNoReport(function);
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = element->AsSelect();
    const std::int32_t value = select ? select->SelectedValue() : -1;
    // The service knows no "recommended": it is quarantine.
    const auto action = static_cast<ScanAction::Enum>(value == ScanAction::Default ? ScanAction::QuarMoveArch : value);
    if (element->Matches(ActionToAll)) {
        captionKey_ = ConvertToSelectCaptionText(value);
        UpdateCaption();
        actionToAllSelected_(*report_, action);
        return;
    }
    // The list sits three levels below its row, which names the object.
    std::uint64_t id = 0;
    boost::intrusive_ptr<MarkupFrame::IElement> row = element;
    for (int level = 0; level < 3 && row; ++level) row = row->Parent();
    const std::wstring text = row ? row->GetAttribute("db-id") : std::wstring();
    try {
        std::size_t used = 0;
        id = std::stoull(text, &used);
        if (used != text.size() || text.find_first_not_of(L"0123456789") != std::wstring::npos)
            throw std::invalid_argument("bad object id: " + StringHelper::ToNarrow(text));
    } catch (const std::exception& error) {
        id = 0;
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    actionSelected_(id, action);
}

void ScanSummary::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!report_) {
        LogNoReport("CorvaneDesktop::View::ScanSummary::ButtonClick");
        return;
    }
    if (element && element->Matches(L"#scan-summary-clean")) cleanClicked_(*report_);
}

}  // namespace View
}  // namespace CorvaneDesktop
