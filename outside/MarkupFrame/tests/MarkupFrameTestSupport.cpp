/*
 * Binds the page library once for the test program and gives each page test a fresh factory,
 * driver and in-memory skin. LoadFrame queues a page load, attaches a view and runs the loop, and
 * the view turns what it hears into short strings that tests compare as whole lists. Describe
 * gives elements their names in those strings. Problems gathered by the driver must be taken by
 * the test that causes them, because TearDown fails on leftovers.
 */
#include "MarkupFrameTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"

#include <boost/filesystem/operations.hpp>

namespace MarkupFrameTest {

Library& Library::Instance() {
    // Built on the first call and kept until the program exits. If the constructor throws, the
    // next call tries again.
    static Library library;
    return library;
}

// The members are initialised in the order the class declares them, so dll_ must stay declared
// before the two functions bound from it.
Library::Library()
    : dll_(boost::make_shared<DllHelper::Dll>(CORVANE_MARKUPFRAME_LIBRARY)),
      getFactory_(dll_, "GetFactory"),
      getTestDriver_(dll_, "GetTestDriver") {}

intrusive_ptr<MemoryStorage> MemoryStorage::WithFixturePages() {
    intrusive_ptr<MemoryStorage> storage = DllHelper::Create<MemoryStorage>();
    // Only the bare file name becomes the key, so tests ask for L"Elements.htm" without a folder.
    for (const auto& entry : boost::filesystem::directory_iterator(CORVANE_MARKUPFRAME_TEST_PAGES))
        storage->Put(W(entry.path().filename().string()), CorvaneTestSupport::ReadFile(entry.path()));
    return storage;
}

std::string MemoryStorage::Read(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = files_.find(path);
    // The message includes the path, so a failed load can say which page was missing.
    if (found == files_.end()) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("TestSkin.dll: " + N(path), ENOENT));
    return found->second;
}

std::string Describe(IElement& element) {
    const std::wstring id = element.GetAttribute("id");
    if (!id.empty()) return "#" + N(id);
    const std::wstring row = element.GetAttribute("element-id");
    return row.empty() ? element.GetTagName() : element.GetTagName() + "@" + N(row);
}

std::string Describe(const intrusive_ptr<IElement>& element) { return element ? Describe(*element) : "(none)"; }

std::vector<std::string> DescribeAll(const intrusive_ptr<IElementList>& list) {
    std::vector<std::string> described;
    while (intrusive_ptr<IElement> element = list->Next()) described.push_back(Describe(*element));
    return described;
}

void RecordingView::Ready() {
    events.push_back("Ready");
    if (onReady) onReady();
}

void RecordingView::ButtonClick(intrusive_ptr<IElement> element) {
    // The check state is read while the event is being delivered, so the suffix shows whether the
    // toggle came before or after the report.
    events.push_back("ButtonClick " + Describe(*element) + (element->IsChecked() ? " checked" : ""));
    if (onClick) onClick(*element);
}

bool RecordingView::HyperlinkClick(intrusive_ptr<IElement> element) {
    events.push_back("HyperlinkClick " + Describe(*element));
    return answer;
}

bool RecordingView::ElementAction(intrusive_ptr<IElement> element) {
    events.push_back("ElementAction " + Describe(*element));
    return answer;
}

void RecordingView::MenuItemClick(intrusive_ptr<IElement> element) {
    events.push_back("MenuItemClick " + Describe(*element));
}

void RecordingView::SelectStateChanged(intrusive_ptr<IElement> element) {
    events.push_back("SelectStateChanged " + Describe(*element) + " " +
                     std::to_string(element->AsSelect()->SelectedValue()));
}

void RecordingView::TableDataRequest(intrusive_ptr<IElement> table, TableRequest& request) {
    // Written down before onTable runs, so the text holds the offset that was asked for, not the
    // one the callback may put in its place.
    events.push_back("TableDataRequest " + Describe(*table) + " rows " + std::to_string(request.firstRow) + "-" +
                     std::to_string(request.lastRow) + " offset " + std::to_string(request.offset));
    if (onTable) onTable(*table, request);
}

void RecordingView::InputChanged(intrusive_ptr<IElement> element) {
    events.push_back("InputChanged " + Describe(*element) + " " + N(element->GetValue()));
}

void RecordingView::FocusChanged(intrusive_ptr<IElement> element) {
    events.push_back("FocusChanged " + Describe(*element));
}

std::vector<std::string> RecordingView::Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
}

void PageTest::SetUp() {
    factory_ = Library::Instance().NewFactory();
    driver_ = Library::Instance().Driver(factory_);
    storage_ = MemoryStorage::WithFixturePages();
    factory_->GetResources()->SetStorage(storage_);
}

void PageTest::TearDown() {
    // A test that expects problems takes them itself.
    EXPECT_EQ(driver_->TakeProblems(), std::vector<std::string>());
    factory_->GetResources()->SetStorage(nullptr);
}

intrusive_ptr<IFrame> PageTest::LoadFrame(const std::wstring& pageFile, RecordingView& view) {
    intrusive_ptr<IFrame> frame = factory_->CreateFrame();
    frame->LoadPage(pageFile);
    // The load waits for the loop, so a sink set after LoadPage still hears Ready. The frame is
    // given the view's address, so declare the view before the frame to let it outlive it.
    frame->SetEventSink(&view);
    driver_->RunUntilIdle();
    return frame;
}

intrusive_ptr<IElement> PageTest::Find(const intrusive_ptr<IFrame>& frame, const std::wstring& selector) {
    return driver_->Find(frame->GetDocument(), selector);
}

}  // namespace MarkupFrameTest
