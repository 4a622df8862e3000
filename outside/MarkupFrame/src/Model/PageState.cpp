#include "PageState.h"

#include "ElementImpl.h"
#include "ExceptionText.h"
#include "Logger/Log.h"
#include "Markup.h"
#include "StringHelper/StringHelper.h"
#include "WindowData.h"

#include <boost/locale/message.hpp>

#include <cstdlib>
#include <locale>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace {

// A size attribute of the page's root element, or the fallback when it is absent or no positive number.
std::int32_t SizeAttribute(const Node& root, const char* name, std::int32_t fallback) {
    const std::string text = root.Attribute(name);
    if (text.empty() || text.size() > 6) return fallback;
    for (char c : text)
        if (c < '0' || c > '9') return fallback;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 ? static_cast<std::int32_t>(value) : fallback;
}

void LocalizeTree(const std::shared_ptr<Node>& root, std::vector<std::shared_ptr<PageState>>& frames) {
    const std::locale locale;
    VisitElements(root, true, [&](const std::shared_ptr<Node>& element) {
        if (element->HasAttribute("localize")) {
            // The page file's text stays what every later refresh translates.
            if (!element->localizeSource) element->localizeSource = TextContent(*element);
            SetTextContent(element, boost::locale::translate(*element->localizeSource).str(locale));
        }
        for (const std::shared_ptr<PageState>& frame : element->frames) frames.push_back(frame);
        return true;
    });
}

}  // namespace

PageState::PageState(std::shared_ptr<FactoryState> owner, Host kind) : factory(std::move(owner)), host(kind) {}

std::string PageState::Name() const { return StringHelper::ToNarrow(pageFile); }

void PageState::StartLoad(const std::wstring& file) {
    pageFile = file;
    load = Load::Loading;
    error.clear();
    const std::uint64_t loadGeneration = ++generation;
    const std::weak_ptr<PageState> weak = shared_from_this();
    factory->Post([weak, loadGeneration] {
        if (std::shared_ptr<PageState> page = weak.lock()) page->CompleteLoad(loadGeneration);
    });
}

void PageState::CompleteLoad(std::uint64_t loadGeneration) {
    if (loadGeneration != generation) return;
    const boost::intrusive_ptr<StorageCommon::IStorage> storage = factory->Resources()->GetStorage();
    if (!storage) return FailLoad("no skin storage was handed over");
    std::string bytes;
    try {
        bytes = storage->Read(pageFile);
    } catch (...) {
        return FailLoad(CurrentExceptionText());
    }
    std::string reason;
    std::shared_ptr<Node> parsed = ParsePage(bytes, reason);
    if (!parsed) return FailLoad(reason);

    if (root) root->page.reset();
    root = parsed;
    root->page = shared_from_this();
    load = Load::Loaded;
    NoteModelChange();

    if (std::shared_ptr<WindowData> data = window.lock()) {
        std::lock_guard<std::mutex> lock(data->mutex);
        if (!data->sized) {
            data->state.rect.right = data->state.rect.left + SizeAttribute(*root, "window-width", 640);
            data->state.rect.bottom = data->state.rect.top + SizeAttribute(*root, "window-height", 480);
        }
    }
    std::vector<std::shared_ptr<PageState>> ignored;
    LocalizeTree(root, ignored);

    std::vector<std::function<void()>> calls;
    calls.swap(deferred);
    for (const std::function<void()>& call : calls) {
        try {
            call();
        } catch (...) {
            factory->ReportProblem(CORVANE_LOG_FUNCTION_NAME,
                                   "A call kept for page " + Name() + " failed: " + CurrentExceptionText());
        }
    }
    CORVANE_LOG(L"MarkupFrame", Logger::LevelDebug, L"Page loaded: " << pageFile);
    Deliver("Ready", [](IViewEvent& sink) { sink.Ready(); });

    // Tables ask for their rows once the view has seen Ready and attached its handlers.
    if (root && load == Load::Loaded) {
        VisitElements(root, true, [this](const std::shared_ptr<Node>& element) {
            if (element->name == "table") QueueRowRequest(element);
            return true;
        });
    }
}

void PageState::FailLoad(const std::string& reason) {
    load = Load::Failed;
    error = reason;
    factory->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "Couldn't load page " + Name() + ": " + reason);
    if (!deferred.empty()) {
        CORVANE_LOG(L"MarkupFrame", Logger::LevelWarning,
                    deferred.size() << L" calls kept for page " << pageFile << L" are dropped");
        deferred.clear();
    }
}

void PageState::Defer(std::function<void()> call) { deferred.push_back(std::move(call)); }

void PageState::QueueRowRequest(const std::shared_ptr<Node>& table) {
    if (table->rowRequestQueued) return;
    table->rowRequestQueued = true;
    const std::weak_ptr<PageState> weakPage = shared_from_this();
    const std::weak_ptr<Node> weakTable = table;
    factory->Post([weakPage, weakTable] {
        const std::shared_ptr<Node> node = weakTable.lock();
        if (!node) return;
        node->rowRequestQueued = false;
        const std::shared_ptr<PageState> page = weakPage.lock();
        // A table that left its page in the meantime asks no more.
        if (page && PageOf(node) == page) page->RequestRows(node);
    });
}

TableRequest PageState::RequestRows(const std::shared_ptr<Node>& table) {
    TableRequest request;
    request.total = table->tableTotal;
    request.offset = table->tableOffset;
    request.firstRow = 1;
    const std::size_t rows = ElementChildCount(*table);
    request.lastRow = rows > 0 ? rows - 1 : 0;
    Deliver("TableDataRequest", [&](IViewEvent& sink) { sink.TableDataRequest(ElementImpl::Wrap(table), request); });
    if (table->tableOffset != request.offset || table->tableTotal != request.total) NoteModelChange();
    table->tableOffset = request.offset;
    table->tableTotal = request.total;
    return request;
}

void PageState::Localize() {
    std::vector<std::shared_ptr<PageState>> pending{shared_from_this()};
    while (!pending.empty()) {
        const std::shared_ptr<PageState> page = pending.back();
        pending.pop_back();
        if (page->root) LocalizeTree(page->root, pending);
    }
}

bool PageState::Deliver(const char* event, const std::function<void(IViewEvent&)>& call) {
    IViewEvent* const view = sink;
    if (!view) return false;
    try {
        call(*view);
    } catch (...) {
        factory->ReportProblem(CORVANE_LOG_FUNCTION_NAME, std::string(event) + " of page " + Name() +
                                                              " failed in its view: " + CurrentExceptionText());
    }
    return true;
}

}  // namespace Detail
}  // namespace MarkupFrame
