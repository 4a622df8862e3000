#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneClient/MarkupFrame/Window.h"
#include "MarkupFrame/IWindow.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace CorvaneTray {
namespace View {

// What every balloon and pop-up page of the tray offers its presenter: a top-level window of its own.
class IWindowPage {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IWindowPage() = default;
    virtual boost::signals2::connection OnReady(const Slot& slot) = 0;
    // The page's window (empty before the view was made).
    virtual boost::intrusive_ptr<MarkupFrame::IWindow> Window() = 0;
    // Makes the window exist, hidden (the start does it once per page).
    virtual void Create() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The page's texts again in the language now chosen.
    virtual void Refresh() = 0;
    virtual std::wstring PageFile() = 0;
};

// The window views of the tray's pages: the page file and its clickable selectors, tested in order against a
// click (each match raises its event). The page runs no script; texts are set as text, never as markup.
template <class Interface>
class WindowPage : public MarkupFrame::BaseView<MarkupFrame::Window, Interface> {
    typedef MarkupFrame::BaseView<MarkupFrame::Window, Interface> Base;

  public:
    WindowPage(std::wstring pageFile, std::vector<std::wstring> selectors)
        : Base(std::move(pageFile), std::move(selectors), MarkupFrame::ClickDispatch::EveryMatch) {}

    boost::signals2::connection OnReady(const IWindowPage::Slot& slot) override { return this->ConnectLoaded(slot); }
    boost::intrusive_ptr<MarkupFrame::IWindow> Window() override { return this->GetWindow(); }
    void Create() override {
        if (const auto window = Window()) window->Create();
    }
    void Show() override {
        if (const auto window = Window()) window->Show();
    }
    void Hide() override {
        if (const auto window = Window()) window->Hide();
    }
    void Refresh() override {
        if (const auto window = Window()) window->Refresh();
    }
    std::wstring PageFile() override { return this->GetPageFile(); }

  protected:
    // The element's text; no document or no element, no change.
    void SetElementText(const std::wstring& selector, const std::wstring& text) {
        if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document())
            if (const boost::intrusive_ptr<MarkupFrame::IElement> element = document->QuerySelector(selector))
                element->SetText(text);
    }
};

}  // namespace View
}  // namespace CorvaneTray

// The presenters of these pages hear of the load through OnReady.
#define CORVANE_TRAY_PAGE_READY(Interface)                                                                 \
    namespace MarkupFrame {                                                                                \
    template <>                                                                                            \
    struct LoadedEvent<Interface> {                                                                        \
        static boost::signals2::connection Connect(Interface& view, const boost::function<void()>& slot) { \
            return view.OnReady(slot);                                                                     \
        }                                                                                                  \
    };                                                                                                     \
    }
