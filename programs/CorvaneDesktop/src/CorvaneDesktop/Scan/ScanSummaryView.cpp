/*
 * Draws the results page of a scan and turns what the user does on it into signals. SetReport and
 * RefreshTable store the counts and refresh both tables; a table's request for rows arrives in
 * TableDataRequest, which picks the draw method, and Window asks the connected slot for the
 * objects in view. A drawn row carries its object's id in "db-id", where SelectStateChanged reads
 * it back when the row's list changes. Without a report no objects are asked for and neither a
 * choice nor a clean is announced, while going back still works.
 */
#include "CorvaneDesktop/Scan/ScanSummaryView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "MarkupFrame/ITableElement.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace CorvaneDesktop {
namespace View {

namespace {

using CorvaneAntiMalwareEngine::ScanAction;

const wchar_t* const ResultTable = L"#scan-summary-result-table";
const wchar_t* const NotJudgedTable = L"#scan-summary-not-judged-table";
const wchar_t* const NotJudgedSection = L"#scan-summary-not-judged";
const wchar_t* const ActionToAll = L"#scan-summary-set-action-to-all";

// Runs during static initialisation. The comma expression drops what RegisterView returns and
// gives the constant true; the lambda makes a new ScanSummary at each call.
const bool ScanSummaryViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                            L"ScanSummary", [] { return boost::make_shared<ScanSummary>(); }),
                                        true);

// The caption key of an action the lists offer; empty, with an error line, for another.
std::string ConvertToSelectCaptionText(std::int32_t value) {
    // The texts are translation keys, not shown text: UpdateCaption translates them when it writes
    // the caption.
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
    // An empty key makes UpdateCaption fall back to "Choose an action for all".
    return {};
}

void LogNoReport(const char* function) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"No report id");
}

}  // namespace

ScanSummary::ScanSummary() : BaseView(L"ScanSummary.htm", {}, MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanSummary::ConnectReady(const Slot& slot) { return ConnectLoaded(slot); }
// The slot must fill the vector it is given before it returns, and must not keep the pointer: the
// vector is a local of Window.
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
boost::signals2::connection ScanSummary::ConnectBackClicked(const Slot& slot) { return backClicked_.connect(slot); }

// The report id is stored before the tables are refreshed, because Window asks for no objects
// while report_ is empty.
void ScanSummary::SetReport(std::uint64_t report, std::uint64_t threats, std::uint64_t notJudged) {
    report_ = report;
    // Each report starts with no action chosen for all: every row shows its own.
    captionKey_.clear();
    UpdateCaption();
    RefreshTable(threats, notJudged);
}

// Can be called on its own when the counts of the same report change: unlike SetReport it leaves
// report_ and the caption for all as they are. The counts are stored before the tables are
// refreshed, since Window takes them as the totals of the two lists.
void ScanSummary::RefreshTable(std::uint64_t threats, std::uint64_t notJudged) {
    threats_ = threats;
    notJudged_ = notJudged;
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    PageElements::SetShown(document, NotJudgedSection, notJudged != 0);
    // The verdict counts threats alone. With 0 threats and 3 objects not judged it reads "No
    // threats found" while the section of the objects not judged is shown below its own selector.
    PageElements::SetText(document, L"#scan-summary-verdict",
                          threats == 0 ? Presenter::Translate("No threats found")
                                       : Presenter::TranslatePlural("{1} threat found", "{1} threats found", threats));
    PageElements::RefreshTable(document, ResultTable);
    PageElements::RefreshTable(document, NotJudgedTable);
}

void ScanSummary::SetNotReadable(std::uint64_t count) {
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // The text is written for a count of 0 too; the line after it then hides the element.
    PageElements::SetText(
        document, L"#scan-summary-not-readable",
        Presenter::TranslatePlural("{1} file could not be read by you and was not scanned.",
                                   "{1} files could not be read by you and were not scanned.", count));
    PageElements::SetShown(document, L"#scan-summary-not-readable", count != 0);
}

void ScanSummary::SetCoverage(const std::wstring& endTitle, const std::wstring& coverage,
                              const std::wstring& notScanned) {
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // The document is dereferenced below for the title, so this method needs the check itself.
    if (!document) return;
    // An empty endTitle stands for a scan that covered everything: the title gets the general text
    // and the state "whole". With a title given, the state is "partial".
    PageElements::SetText(document, L"#scan-summary-title",
                          endTitle.empty() ? Presenter::Translate("Scan results") : endTitle);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> title = document->QuerySelector(L"#scan-summary-title"))
        title->SetAttribute("state", endTitle.empty() ? L"whole" : L"partial");
    PageElements::SetNote(document, L"#scan-summary-coverage", L"#scan-summary-coverage", coverage);
    PageElements::SetNote(document, L"#scan-summary-not-scanned-list", L"#scan-summary-not-scanned", notScanned);
}

void ScanSummary::SetArchivesNotOpened(const std::wstring& words) {
    MarkupFrame::Detail::PageElements::SetNote(Document(), L"#scan-summary-archives-not-opened",
                                               L"#scan-summary-archives-not-opened", words);
}

void ScanSummary::SetStartedBy(const std::wstring& words) {
    MarkupFrame::Detail::PageElements::SetNote(Document(), L"#scan-summary-started-by", L"#scan-summary-started-by",
                                               words);
}

// Only the key of the last choice is kept, so this writes the caption anew in the language
// Translate uses at the time of the call.
void ScanSummary::RefreshCaption() { UpdateCaption(); }

void ScanSummary::UpdateCaption() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const boost::intrusive_ptr<MarkupFrame::IElement> list = document->QuerySelector(ActionToAll);
    if (!list) return;
    // The caption names the last choice while the list shows no entry chosen. A browser shows the caption as the
    // list's first entry, above the entries themselves: it reads as what it is, never as one more entry of the same
    // name.
    if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list->AsSelect()) select->SetSelectedValue(-1);
    // With captionKey_ "Quarantine" the untranslated caption is "For all: Quarantine". The two
    // parts are translated separately, so the action's name shares its catalogue entry with other
    // uses of the same key.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> caption = list->QuerySelector(L"caption"))
        caption->SetText(captionKey_.empty()
                             ? Presenter::Translate("Choose an action for all")
                             : Presenter::Translate("For all:") + L" " + Presenter::Translate(captionKey_.c_str()));
}

void ScanSummary::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                   MarkupFrame::TableRequest& request) {
    // A table that matches neither selector leaves the request untouched.
    if (!table) return;
    if (table->Matches(ResultTable)) DrawThreats(table, request);
    if (table->Matches(NotJudgedTable)) DrawNotJudged(table, request);
}

std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> ScanSummary::Window(
    List list, std::uint64_t total, MarkupFrame::TableRequest& request) {
    // Window writes to the request as well as reading it: the total is set here and the offset may
    // be reset below, both before RowWindow::Draw starts, because the call to Window is one of its
    // arguments.
    request.total = total;
    // Both row numbers are inclusive: firstRow 0 and lastRow 19 give 20 rows.
    const std::uint64_t rows = request.lastRow + 1 - request.firstRow;
    // A list that has shrunk may leave an old offset behind. With 20 rows, a total of 15 and an
    // offset of 5, the first 5 objects would stay out of view though all 15 fit.
    if (rows >= total) request.offset = 0;
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects;
    // No more than the list holds from there: a shorter answer than asked reads on (LoadReportPage).
    const std::uint64_t wanted = request.offset < total ? std::min(rows, total - request.offset) : 0;
    // With 20 rows, a total of 50 and an offset of 40, the slot is asked for 10 objects. An offset
    // at or past the total asks for none, and the empty vector is returned. It also stays empty
    // when no slot is connected.
    if (report_ && wanted != 0) tableDataRequest_(*report_, list, request.offset, wanted, &objects);
    return objects;
}

void ScanSummary::DrawThreats(const boost::intrusive_ptr<MarkupFrame::IElement>& table,
                              MarkupFrame::TableRequest& request) {
    // The first lambda fills a row from an object, the second empties a row that has none. Rows
    // are reused, so whatever the first sets must be overwritten or cleared for the next use.
    RowWindow::Draw(
        table, request, Window(Threats, threats_, request),
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
           const CorvaneServiceKernel::ScannerHistoryInfectedObject& object) {
            // SelectStateChanged finds the object of a changed list through this attribute; its
            // name and its plain decimal form must match what is parsed there.
            row->SetAttribute("db-id", std::to_wstring(object.Id));
            RowWindow::SetCellText(row, 0, ScanOutcome::KindWords(object));
            RowWindow::SetCellText(row, 1, object.ThreatName);
            const std::wstring path = ScanTexts::ShownPath(object.ObjectPath);
            // The cell gets both the shortened path and the full one. At the default of 80
            // characters, a 120-character path whose file name is too long to keep whole shows its
            // first 40 and last 39 characters around the ellipsis; a name of up to 57 characters
            // stays whole.
            RowWindow::SetPathCell(row, 2, ScanTexts::ShortPath(path), path);
            const boost::intrusive_ptr<MarkupFrame::IElement> action = row->Child(3);
            if (!action) return;
            // Threats not yet processed get the choice, which the action for all covers too; the others show
            // what became of them.
            if (ScanOutcome::IsActionable(object)) {
                // The state names the form of the action cell: "select" for a choice, "text" for
                // words, empty for a row without an object.
                action->SetAttribute("state", L"select");
                const boost::intrusive_ptr<MarkupFrame::IElement> list = action->QuerySelector(L"select");
                if (!list) return;
                // The engine could not carry out what a clean asked for this object: with this engine a Disinfect
                // (it detects but cannot repair), which the row offers no more. While Disinfect is still the chosen
                // action the row shows none chosen and says why; another action chosen since shows as chosen.
                const bool cannotDisinfect = object.ExtraText == L"EngineFailed";
                // If the engine failed and the user has since chosen Delete, this is false: the
                // list shows Delete, the Disinfect entry stays disabled and the explaining text is
                // empty.
                const bool stillChosen = cannotDisinfect && object.ScanAction == ScanAction::Disinfect;
                const std::wstring disinfect = std::to_wstring(ScanAction::Disinfect);
                // Every option is set either way, not just Disinfect switched off: a reused row
                // must get its Disinfect entry back when the next object allows it.
                if (const boost::intrusive_ptr<MarkupFrame::IElementList> options = list->QuerySelectorAll(L"option"))
                    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
                        option->SetDisabled(cannotDisinfect && option->GetAttribute("value") == disinfect);
                if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list->AsSelect())
                    // The rows are reused as the window moves: an action the list does not offer must not
                    // leave the row before's choice on show.
                    if (stillChosen || !select->SetSelectedValue(object.ScanAction)) select->SetSelectedValue(-1);
                // Writing the empty text matters as much as the explanation: it removes the words
                // left by the object this row showed before.
                if (const boost::intrusive_ptr<MarkupFrame::IElement> text = action->QuerySelector(L"p"))
                    text->SetText(stillChosen ? ScanOutcome::ActionFailedWords(object) : std::wstring());
            } else {
                // The list inside the cell keeps its old selection here; it is set again once the
                // row shows an object that can be acted on.
                action->SetAttribute("state", L"text");
                if (const boost::intrusive_ptr<MarkupFrame::IElement> text = action->QuerySelector(L"p"))
                    text->SetText(ScanOutcome::StatusWords(object));
            }
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            // Without the attribute an emptied row no longer names the object it showed before.
            row->RemoveAttribute("db-id");
            // The loop stops before cell 3. That cell holds the list and the text element that the
            // other lambda looks up again, so it just loses its state.
            for (std::size_t cell = 0; cell < 3; ++cell) RowWindow::SetCellText(row, cell, std::wstring());
            if (const boost::intrusive_ptr<MarkupFrame::IElement> action = row->Child(3))
                action->SetAttribute("state", std::wstring());
        });
}

// An object the engine could not judge is no threat the page knows of: no type, no threat, no action; why it was
// not judged instead.
void ScanSummary::DrawNotJudged(const boost::intrusive_ptr<MarkupFrame::IElement>& table,
                                MarkupFrame::TableRequest& request) {
    // This list has two columns, path and reason, and is counted by notJudged_ rather than
    // threats_.
    RowWindow::Draw(
        table, request, Window(NotJudged, notJudged_, request),
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
           const CorvaneServiceKernel::ScannerHistoryInfectedObject& object) {
            row->SetAttribute("db-id", std::to_wstring(object.Id));
            const std::wstring path = ScanTexts::ShownPath(object.ObjectPath);
            RowWindow::SetPathCell(row, 0, ScanTexts::ShortPath(path), path);
            RowWindow::SetCellText(row, 1, ScanOutcome::NotJudgedReason(object));
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            // Undoes the filling lambda: the id and both texts go, so a reused row shows nothing
            // of its last object.
            row->RemoveAttribute("db-id");
            for (std::size_t cell = 0; cell < 2; ++cell) RowWindow::SetCellText(row, cell, std::wstring());
        });
}

void ScanSummary::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    const char* const function = "CorvaneDesktop::View::ScanSummary::SelectStateChanged";
    if (!element) return;
    // The report is required for a single row's choice too, although that signal carries the
    // object's id and not the report's.
    if (!report_) {
        LogNoReport(function);
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = element->AsSelect();
    // -1 is also the value UpdateCaption sets for no entry chosen. The value is read before
    // UpdateCaption resets the list, or the choice would be lost.
    const std::int32_t value = select ? select->SelectedValue() : -1;
    // The service knows no "recommended": it is quarantine.
    const auto action = static_cast<ScanAction::Enum>(value == ScanAction::Default ? ScanAction::QuarMoveArch : value);
    // The caption is made from value and the signal carries action. Choosing the default entry
    // thus shows "For all: Recommended" and announces QuarMoveArch.
    if (element->Matches(ActionToAll)) {
        captionKey_ = ConvertToSelectCaptionText(value);
        UpdateCaption();
        actionToAllSelected_(*report_, action);
        return;
    }
    // The list sits three levels below its row, which names the object.
    std::uint64_t id = 0;
    // DrawThreats takes the action cell as a direct child of the row, so three steps up from the
    // list mean one element between list and cell. Changing that nesting in the page needs a
    // change here. The loop ends early when a parent is missing, which leaves the text empty.
    boost::intrusive_ptr<MarkupFrame::IElement> row = element;
    for (int level = 0; level < 3 && row; ++level) row = row->Parent();
    const std::wstring text = row ? row->GetAttribute("db-id") : std::wstring();
    // stoull throws on empty text and on a number too large, but it accepts leading blanks and a
    // sign and stops at the first other character. The two checks refuse those as well: "12a" uses
    // 2 of 3 characters, and " 12" is used up whole but holds a blank.
    try {
        std::size_t used = 0;
        id = std::stoull(text, &used);
        if (used != text.size() || text.find_first_not_of(L"0123456789") != std::wstring::npos)
            throw std::invalid_argument("bad object id: " + StringHelper::ToNarrow(text));
    } catch (const std::exception& error) {
        // The id may already be assigned when a check throws: "12a" has given 12 by then. Setting
        // it back keeps a half-read number from naming some other object.
        id = 0;
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    actionSelected_(id, action);
}

void ScanSummary::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    // Leaving needs no report: the page may be shown before one is.
    if (element && element->Matches(L"#scan-summary-back")) {
        backClicked_();
        return;
    }
    // Past this point a report is needed, so without one a click on anything but the back button
    // ends here with a log line.
    if (!report_) {
        LogNoReport("CorvaneDesktop::View::ScanSummary::ButtonClick");
        return;
    }
    if (element && element->Matches(L"#scan-summary-clean")) cleanClicked_(*report_);
}

}  // namespace View
}  // namespace CorvaneDesktop
