#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "CorvaneClient/MarkupFrame/IPresenter.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/function.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace MarkupFrame {

// How a presenter hears that its page has loaded: through the view interface's ConnectLoaded, unless the
// interface names its loaded event otherwise (then it specialises this).
template <class View>
struct LoadedEvent {
    static boost::signals2::connection Connect(View& view, const boost::function<void()>& slot) {
        return view.ConnectLoaded(slot);
    }
};

// The base of every presenter (over the concrete presenter and its page's view interface). At most one presenter
// of a kind lives at a time: every page it is attached to, its own and those it hooks into, holds a reference to
// it, and the module-wide weak pointer finds it for the next page. It may thus exist before its own page (made by
// a hook) and serves several pages at once.
//
// A concrete presenter has a public default constructor, overrides AttachEvents to connect the view's signals,
// and wraps every slot that refers to itself in Guard, so a slot that outlives it does nothing. For the
// user-interface loop's thread only; only the count is atomic.
template <class Concrete, class View>
class Presenter : public IPresenter, public boost::signals2::trackable {
  public:
    void AddRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release() override {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete static_cast<Concrete*>(this);
    }

    // Registers the presenter creator under its own page's name.
    static void Register(const std::wstring& page) {
        MarkupFrameFactory::Instance()->RegisterPresenter(page, [](const boost::shared_ptr<IClientFactoryObject>& p) {
            Concrete* presenter = Acquire();
            presenter->AttachTo(p);
            presenter->Initialise(boost::dynamic_pointer_cast<View>(p));
        });
    }

    // Registers a hook under another page's name: when that page is created the presenter (made when none lives)
    // attaches to it and the member function receives the page's view (empty when the page is another kind).
    template <class HookView>
    static void RegisterHook(const std::wstring& page, void (Concrete::*hook)(const boost::shared_ptr<HookView>&)) {
        MarkupFrameFactory::Instance()->RegisterPresenter(
            page, [hook](const boost::shared_ptr<IClientFactoryObject>& p) {
                Concrete* presenter = Acquire();
                presenter->AttachTo(p);
                (presenter->*hook)(boost::dynamic_pointer_cast<HookView>(p));
            });
    }

    // The live presenter of this kind, or null. Not a shared pointer: a copy of the presenter's own one would keep
    // the module-wide weak pointer from expiring when the presenter goes.
    static Concrete* Live() { return Module().lock().get(); }

  protected:
    Presenter() : self_(static_cast<Concrete*>(this), [](Concrete*) {}) {}
    ~Presenter() override = default;

    // Connects the view's signals to the handlers; runs each time the page reports that it has loaded.
    virtual void AttachEvents(const boost::shared_ptr<View>& view) {}

    // A slot that runs the function only while this presenter lives.
    template <class Function>
    auto Guard(Function function) {
        boost::weak_ptr<Concrete> self = self_;
        return [self, function](auto&&... arguments) {
            if (self.lock()) function(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    boost::shared_ptr<View> GetView() const { return view_.lock(); }

  private:
    // The module-wide weak pointer to the live presenter.
    static boost::weak_ptr<Concrete>& Module() {
        static boost::weak_ptr<Concrete> module;
        return module;
    }

    static Concrete* Acquire() {
        if (boost::shared_ptr<Concrete> live = Module().lock()) return live.get();
        Concrete* presenter = new Concrete();
        Module() = presenter->self_;
        return presenter;
    }

    // The page holds a reference until it is destroyed.
    void AttachTo(const boost::shared_ptr<IClientFactoryObject>& page) {
        AddRef();
        Concrete* self = static_cast<Concrete*>(this);
        page->ConnectDestroyed([self] { self->Release(); });
    }

    void Initialise(const boost::shared_ptr<View>& view) {
        view_ = view;
        if (!view) return;
        LoadedEvent<View>::Connect(*view, Guard([this] {
            if (boost::shared_ptr<View> live = view_.lock()) AttachEvents(live);
        }));
    }

    std::atomic<std::uint32_t> count_{0};
    // Owns nothing: the weak pointers taken from it expire when the presenter goes.
    boost::shared_ptr<Concrete> self_;
    boost::weak_ptr<View> view_;
};

}  // namespace MarkupFrame
