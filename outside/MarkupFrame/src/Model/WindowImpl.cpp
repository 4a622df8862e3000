/*
 * Models a top-level window without drawing it: calls change a WindowState under the mutex of
 * WindowData, and State copies it out. A method that can change what a view shows puts a
 * ShownStateChange beside its lock, which notes the model change on the way out. Page work goes to
 * PageState, and dialogs go to the factory's responder, where a failure becomes a reported problem
 * and an empty path. Once closed is set, Show, Create and Restore leave the state alone, and
 * closing the main window also quits the loop.
 */
#include "WindowImpl.h"

#include "ExceptionText.h"
#include "Logger/Log.h"
#include "Node.h"
#include "PageState.h"

#include <cwchar>
#include <tuple>

namespace MarkupFrame {
namespace Detail {

namespace {

// Counted in wchar_t characters, with the zeros between the parts included.
constexpr std::size_t maximumFilterLength = 65536;

// Notes a model change when what a view shows of the window (not its geometry) differs at the end of the scope
// from what it was at the start. Made after the window's lock is taken, so it looks before that lock goes.
class ShownStateChange {
  public:
    explicit ShownStateChange(const WindowState& state) : state_(state), before_(Seen(state)) {}
    ~ShownStateChange() {
        // Runs with the window's mutex still held, so NoteModelChange must not come back for that
        // mutex. Only the two ends are compared: hiding a hidden window notes nothing.
        if (Seen(state_) != before_) NoteModelChange();
    }
    ShownStateChange(const ShownStateChange&) = delete;
    ShownStateChange& operator=(const ShownStateChange&) = delete;

  private:
    typedef std::tuple<bool, bool, bool, bool, bool, std::uint64_t, void*, std::uint32_t> Seen_;
    // A new field that a view shows has to be added both to the tuple type and here, or its
    // changes go unnoticed. The rectangle, the styles and refreshCount are left out on purpose of
    // the comparison, so changing them alone notes nothing.
    static Seen_ Seen(const WindowState& state) {
        return Seen_(state.created, state.visible, state.minimized, state.closed, state.topMost, state.frontOrder,
                     state.iconModule, state.iconId);
    }

    const WindowState& state_;
    const Seen_ before_;
};

}  // namespace

// For "A\0*.a\0B\0*.b\0\0" used goes 0, 2, 6, 8, 12; the empty part at 12 ends the list and two
// filters come out. A null filter gives an empty list.
std::vector<FileFilter> ReadFilterList(const wchar_t* filter) {
    std::vector<std::wstring> parts;
    std::size_t used = 0;
    while (filter && used < maximumFilterLength) {
        // The loop condition keeps this subtraction from wrapping below zero. A part that reaches
        // the limit without its zero is cut there, and used then passes the limit and ends the
        // loop.
        const std::size_t length = ::wcsnlen(filter + used, maximumFilterLength - used);
        if (length == 0) break;
        parts.emplace_back(filter + used, length);
        used += length + 1;
    }
    std::vector<FileFilter> filters;
    // A description without a pattern is dropped: three parts give one filter. Adding to i, rather
    // than subtracting from the size, keeps an empty list from wrapping.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back(FileFilter{parts[i], parts[i + 1]});
    return filters;
}

// The count starts at zero and the returned pointer takes the first reference. Until then
// TryAddRef refuses the window, although the constructor has already registered it.
boost::intrusive_ptr<WindowImpl> WindowImpl::Create(const std::shared_ptr<FactoryState>& factory) {
    return boost::intrusive_ptr<WindowImpl>(new WindowImpl(factory));
}

WindowImpl::WindowImpl(const std::shared_ptr<FactoryState>& factory)
    : factory_(factory),
      page_(std::make_shared<PageState>(factory, PageState::Host::Window)),
      data_(std::make_shared<WindowData>()),
      document_(DllHelper::Create<DocumentImpl>(page_)) {
    // The page gets the window's data, not the window, so it holds no reference that would keep
    // the window alive.
    page_->window = data_;
    data_->isMain = factory_->ClaimMainWindow();
    factory_->AddPage(page_);
    // Registered last, when every member is set, because from here on others can find the window
    // through the factory.
    factory_->AddWindow(this);
}

WindowImpl::~WindowImpl() {
    // Comes first, so that a visit of the factory's windows does not meet one that is half
    // destroyed.
    factory_->RemoveWindow(this);
    // The page is shared and may outlive the window, so its raw sink pointer is cleared.
    page_->sink = nullptr;
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    data_->state.visible = false;
}

void WindowImpl::AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }

void WindowImpl::Release() {
    // fetch_sub returns the count before the call, so 1 means this was the last reference. The
    // acquire and release order makes what other threads wrote before their own Release visible to
    // the thread that deletes.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// A failed exchange reloads count, so zero is looked for again before each new try; a plain
// increment could turn 0 into 1 while the destructor runs. The object's memory must still be valid
// at the call.
bool WindowImpl::TryAddRef() {
    std::uint32_t count = count_.load(std::memory_order_relaxed);
    while (count != 0)
        if (count_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
    return false;
}

void WindowImpl::LoadPage(const std::wstring& pageFile) { page_->StartLoad(pageFile); }

void WindowImpl::SetEventSink(IViewEvent* sink) { page_->sink = sink; }

boost::intrusive_ptr<IDocument> WindowImpl::GetDocument() { return document_; }

boost::intrusive_ptr<IElement> WindowImpl::FindElement(const std::wstring& selector) {
    return FindPageElement(page_, selector);
}

void WindowImpl::Refresh() {
    // Localizing runs before the lock is taken, and a refresh counts only once it has returned.
    page_->Localize();
    std::lock_guard<std::mutex> lock(data_->mutex);
    ++data_->state.refreshCount;
}

// The move comes before the sizing, which starts from the new corner. A rect of 10, 20, 110, 70
// (left, top, right, bottom) with x 30, y 40, width 200 and height 100 first becomes 30, 40, 130,
// 90 and then 30, 40, 230, 140.
void WindowImpl::SetPosition(std::intptr_t insertAfter, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::uint32_t flags) {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    data_->positions.push_back(WindowPositionCall{insertAfter, x, y, width, height, flags});
    if (data_->positions.size() > WindowData::RememberedPositions) data_->positions.pop_front();
    Rect& rect = data_->state.rect;
    if (!(flags & WindowPosition::NoMove)) {
        // The far edges shift first, since the distance is taken from the old left and top.
        rect.right += x - rect.left;
        rect.bottom += y - rect.top;
        rect.left = x;
        rect.top = y;
    }
    if (!(flags & WindowPosition::NoSize)) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        data_->sized = true;
    }
    if (!(flags & WindowPosition::NoZOrder)) {
        // Any other insertAfter value leaves topMost as it was.
        if (insertAfter == WindowPosition::TopMost) data_->state.topMost = true;
        if (insertAfter == WindowPosition::NoTopMost || insertAfter == WindowPosition::Bottom)
            data_->state.topMost = false;
    }
    if (flags & WindowPosition::ShowWindow) {
        data_->state.created = true;
        data_->state.visible = true;
    }
    // Comes after the show flag, so with both flags set the window ends up created but hidden.
    if (flags & WindowPosition::HideWindow) data_->state.visible = false;
}

void WindowImpl::Close() {
    bool isMain = false;
    {
        std::lock_guard<std::mutex> lock(data_->mutex);
        const ShownStateChange change(data_->state);
        data_->state.closed = true;
        data_->state.visible = false;
        // Copied out so that logging and Quit run after the mutex is released.
        isMain = data_->isMain;
    }
    CORVANE_LOG(L"MarkupFrame", Logger::LevelInfo, L"Window closed: " << page_->pageFile);
    if (isMain) factory_->Loop()->Quit();
}

void WindowImpl::Hide() {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    data_->state.visible = false;
}

void WindowImpl::GetRect(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) {
    std::lock_guard<std::mutex> lock(data_->mutex);
    left = data_->state.rect.left;
    top = data_->state.rect.top;
    right = data_->state.rect.right;
    bottom = data_->state.rect.bottom;
}

void WindowImpl::ModifyStyle(bool set, std::uint32_t bits) {
    std::lock_guard<std::mutex> lock(data_->mutex);
    data_->state.style = set ? data_->state.style | bits : data_->state.style & ~bits;
}

void WindowImpl::ModifyExStyle(bool set, std::uint32_t bits) {
    std::lock_guard<std::mutex> lock(data_->mutex);
    data_->state.exStyle = set ? data_->state.exStyle | bits : data_->state.exStyle & ~bits;
}

// Leaves minimized as it is; Restore is the call that clears it.
void WindowImpl::Show() {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    if (data_->state.closed) return;
    data_->state.created = true;
    data_->state.visible = true;
}

// Makes the window exist without showing it. Calling it again succeeds too; only a closed window
// gives false.
bool WindowImpl::Create() {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    if (data_->state.closed) return false;
    data_->state.created = true;
    return true;
}

void WindowImpl::Center() {
    const Rect area = factory_->Screen()->WorkArea();
    std::lock_guard<std::mutex> lock(data_->mutex);
    Rect& rect = data_->state.rect;
    const std::int32_t width = rect.right - rect.left;
    const std::int32_t height = rect.bottom - rect.top;
    // In a work area of 0, 0, 1920, 1040 a window of 800 by 600 lands at 560, 220, 1360, 820. One
    // wider than the area overhangs on both sides: a width of 2000 gives a left of -40.
    rect.left = area.left + (area.right - area.left - width) / 2;
    rect.top = area.top + (area.bottom - area.top - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void WindowImpl::Restore() {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    if (data_->state.closed) return;
    data_->state.minimized = false;
    data_->state.created = true;
    data_->state.visible = true;
}

void WindowImpl::Minimize() {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    data_->state.minimized = true;
}

void WindowImpl::BringToFront() {
    const std::uint64_t order = factory_->NextFrontOrder();
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    data_->state.frontOrder = order;
}

boost::filesystem::path WindowImpl::ChooseFolder(bool allowNewFolder) {
    try {
        return factory_->Responder()->ChooseFolder(allowNewFolder);
    } catch (...) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "The folder dialog failed: " + CurrentExceptionText());
        return {};
    }
}

boost::filesystem::path WindowImpl::ChooseFileToOpen(const wchar_t* filter, std::uint32_t flags) {
    try {
        return factory_->Responder()->ChooseFileToOpen(ReadFilterList(filter), flags);
    } catch (...) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "The open-file dialog failed: " + CurrentExceptionText());
        return {};
    }
}

boost::filesystem::path WindowImpl::ChooseFileToSave(const wchar_t* filter, const wchar_t* proposedName,
                                                     const wchar_t* defaultExtension, std::uint32_t flags) {
    try {
        // A std::wstring must not be built from a null pointer, so a missing name or extension
        // becomes an empty string.
        return factory_->Responder()->ChooseFileToSave(ReadFilterList(filter), proposedName ? proposedName : L"",
                                                       defaultExtension ? defaultExtension : L"", flags);
    } catch (...) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "The save-file dialog failed: " + CurrentExceptionText());
        return {};
    }
}

void WindowImpl::SetIcon(void* module, std::uint32_t resourceId) {
    std::lock_guard<std::mutex> lock(data_->mutex);
    const ShownStateChange change(data_->state);
    data_->state.iconModule = module;
    data_->state.iconId = resourceId;
}

boost::signals2::connection WindowImpl::ConnectCloseRequest(const boost::function<void()>& slot) {
    return data_->closeRequest.connect(slot);
}

// Once a slot is connected the window no longer closes by itself; a slot has to call Close. A slot
// that throws keeps the slots after it from running, and the exception ends up as a reported
// problem.
void WindowImpl::RequestClose() {
    if (data_->closeRequest.empty()) {
        Close();
        return;
    }
    try {
        data_->closeRequest();
    } catch (...) {
        factory_->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "A close-request slot failed: " + CurrentExceptionText());
    }
}

WindowState WindowImpl::State() {
    std::lock_guard<std::mutex> lock(data_->mutex);
    WindowState state = data_->state;
    // The state's own list is empty, so the remembered calls are copied in under the same lock,
    // oldest first.
    state.positions.assign(data_->positions.begin(), data_->positions.end());
    return state;
}

}  // namespace Detail
}  // namespace MarkupFrame
