#pragma once

#include "FactoryState.h"
#include "MarkupFrame/IViewEvent.h"
#include "MarkupFrame/TableRequest.h"
#include "Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MarkupFrame {
namespace Detail {

struct WindowData;

// One page: the document a frame or a window shows, its loading, its view and the calls kept for it until it
// has loaded. Only the loop's thread touches it.
struct PageState : std::enable_shared_from_this<PageState> {
    enum class Host { Frame, Window };
    enum class Load { None, Loading, Loaded, Failed };

    PageState(std::shared_ptr<FactoryState> factory, Host host);

    const std::shared_ptr<FactoryState> factory;
    const Host host;

    std::wstring pageFile;
    Load load = Load::None;
    // Why the last load failed.
    std::string error;
    // Each LoadPage starts a new generation; a load that was overtaken does nothing.
    std::uint64_t generation = 0;
    // The root element once a page has loaded.
    std::shared_ptr<Node> root;
    // The view; forgotten when the frame's or window's last holder lets go.
    IViewEvent* sink = nullptr;
    // Calls made on elements found before the page had loaded, in the order they were made.
    std::vector<std::function<void()>> deferred;
    // The element that holds this frame, if any.
    std::weak_ptr<Node> container;
    // An address loaded into the frame.
    std::wstring url;
    // The window's geometry when the page is a window's.
    std::weak_ptr<WindowData> window;

    // Queues the load of a page file on the loop.
    void StartLoad(const std::wstring& file);
    // Keeps a call until the page has loaded; dropped when the load fails.
    void Defer(std::function<void()> call);
    // Queues a row request of a table of this page (one at a time per table).
    void QueueRowRequest(const std::shared_ptr<Node>& table);
    // Asks the view for a table's rows now and keeps what it left in the request.
    TableRequest RequestRows(const std::shared_ptr<Node>& table);
    // Translates the page's "localize" elements, and those of the frames it shows, in the global locale.
    void Localize();

    // Hands an event to the view; false when the page has none. What the view throws is reported.
    bool Deliver(const char* event, const std::function<void(IViewEvent&)>& call);

    // The page file as narrow text, for messages.
    std::string Name() const;

  private:
    void CompleteLoad(std::uint64_t loadGeneration);
    void FailLoad(const std::string& reason);
};

}  // namespace Detail
}  // namespace MarkupFrame
