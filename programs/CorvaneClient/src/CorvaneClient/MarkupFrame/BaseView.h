#pragma once

#include "MarkupFrame/IElement.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MarkupFrame {

// Whether a click is tested against the selectors after the first one it matched.
enum class ClickDispatch { FirstMatch, EveryMatch };

// The base of every page's view, over the view base (FrameView or Window) and the page's view interface. It
// gives one signal per clickable selector of the page, in the page's order, and the loaded signal; the concrete
// view connects its interface's operations to them. For the user-interface loop's thread only.
template <class Base, class Interface>
class BaseView : public Base, public Interface {
  public:
    typedef boost::function<void()> Slot;

    BaseView(std::wstring pageFile, std::vector<std::wstring> selectors, ClickDispatch dispatch)
        : pageFile_(std::move(pageFile)), selectors_(std::move(selectors)), dispatch_(dispatch) {
        for (std::size_t i = 0; i < selectors_.size(); ++i)
            clicked_.push_back(std::make_unique<boost::signals2::signal<void()>>());
    }

    std::wstring GetPageFile() override { return pageFile_; }

    boost::signals2::connection ConnectLoaded(const Slot& slot) { return loaded_.connect(slot); }

    void Ready() override { loaded_(); }

    void ButtonClick(boost::intrusive_ptr<IElement> element) override {
        if (!element) return;
        for (std::size_t i = 0; i < selectors_.size(); ++i) {
            if (!element->Matches(selectors_[i])) continue;
            (*clicked_[i])();
            if (dispatch_ == ClickDispatch::FirstMatch) break;
        }
    }

  protected:
    // The signal of the selector at that position.
    boost::signals2::connection ConnectClicked(std::size_t index, const Slot& slot) {
        return clicked_.at(index)->connect(slot);
    }

  private:
    const std::wstring pageFile_;
    const std::vector<std::wstring> selectors_;
    const ClickDispatch dispatch_;
    std::vector<std::unique_ptr<boost::signals2::signal<void()>>> clicked_;
    boost::signals2::signal<void()> loaded_;
};

}  // namespace MarkupFrame
