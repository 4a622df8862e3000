#pragma once

#include "MarkupFrame/IGuiLoop.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace CorvaneCommon {
namespace Detail {

// What every callback object shares: the user-interface loop its callbacks are posted to.
//
// Threads: the callback methods run on the callback server's threads and only post; each takes its own counted
// copy of the loop reference under mutex_ and posts through it, so ClearGuiLoop (on the user-interface thread, at
// the end) never races a post. The signals are raised, and slots connected, only on the user-interface thread.
// The posted actions keep a plain pointer to the callback object, and raise nothing once it is gone: in the
// program the callback objects live until the singleton registry's exit handler, after the loop, but a connection
// object let go while the loop runs (a test's renewal) leaves its queued callbacks behind. The object goes on the
// user-interface thread, where the queued actions run, so the check and the end never overlap.
class CallBackBase {
  public:
    CallBackBase(const CallBackBase&) = delete;
    CallBackBase& operator=(const CallBackBase&) = delete;

    // Drops the loop reference: callbacks that arrive later are accepted and raise nothing.
    void ClearGuiLoop();
    boost::intrusive_ptr<MarkupFrame::IGuiLoop> GuiLoop() const;

  protected:
    // Takes the loop of the page registry's factory (the registry is made when there is none yet).
    CallBackBase();
    ~CallBackBase();

    void PostToGuiLoop(const boost::function<void()>& function) const;

  private:
    mutable std::mutex mutex_;
    boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop_;
    // Expires with the object: what the posted actions look at before they touch it.
    const std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The type a signal carries for a callback argument: the argument's value type, so that every slot gets a copy
// of its own.
template <class Argument>
using SignalArgument = std::remove_cv_t<std::remove_reference_t<Argument>>;

// A path received as text, made through the lossless conversion, so a name that is not UTF-8 arrives unchanged.
boost::filesystem::path PathOfText(const std::wstring& text);

// How the callback `Id` of the callback interface `SignalInterface` reaches its signal: by default with the
// arguments' value types, as they came. A callback whose signal gives its arguments in another form specialises
// this, keeping the `Signal` and `Raise` members.
template <class SignalInterface, int Id>
struct CallBackRaise {
    template <class... Arguments>
    using Signal = boost::signals2::signal<void(SignalArgument<Arguments>...)>;

    template <class RaisedSignal, class... Arguments>
    static void Raise(RaisedSignal& signal, const Arguments&... arguments) {
        signal(arguments...);
    }
};

}  // namespace Detail
}  // namespace CorvaneCommon

// One callback of a callback object, as its interface's callback list gives it (`CORVANE_SIGNAL_METHODS_<Name>`,
// beside the interface's declaration): its signal, its Connect<Callback> accessor and the method the remote-call
// server calls, which copies the arguments and posts the raising of the signal to the user-interface loop. The
// object names its callback interface `SignalInterface`.
#define CORVANE_CALLBACK_MEMBERS(Id, Name, TYPES, PARAMETERS, CAPTURES)                                \
  public:                                                                                              \
    typedef ::CorvaneCommon::Detail::CallBackRaise<SignalInterface, Id> Name##Raise;                   \
    typedef typename Name##Raise::template Signal<CORVANE_CALLBACK_EXPAND TYPES> Name##Signal;         \
    boost::signals2::connection Connect##Name(const typename Name##Signal::slot_function_type& slot) { \
        return Name##_.connect(slot);                                                                  \
    }                                                                                                  \
    void Name PARAMETERS {                                                                             \
        this->PostToGuiLoop([this CORVANE_CALLBACK_EXPAND CAPTURES] {                                  \
            Name##Raise::Raise(Name##_ CORVANE_CALLBACK_EXPAND CAPTURES);                              \
        });                                                                                            \
    }                                                                                                  \
                                                                                                       \
  private:                                                                                             \
    Name##Signal Name##_;

#define CORVANE_CALLBACK_EXPAND(...) __VA_ARGS__

#define CORVANE_CALLBACK_V0(Id, Name) CORVANE_CALLBACK_MEMBERS(Id, Name, (), (), ())
#define CORVANE_CALLBACK_V1(Id, Name, A1) CORVANE_CALLBACK_MEMBERS(Id, Name, (A1), (A1 a1), (, a1))
#define CORVANE_CALLBACK_V2(Id, Name, A1, A2) CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2), (A1 a1, A2 a2), (, a1, a2))
#define CORVANE_CALLBACK_V3(Id, Name, A1, A2, A3) \
    CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2, A3), (A1 a1, A2 a2, A3 a3), (, a1, a2, a3))
#define CORVANE_CALLBACK_V4(Id, Name, A1, A2, A3, A4) \
    CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2, A3, A4), (A1 a1, A2 a2, A3 a3, A4 a4), (, a1, a2, a3, a4))
#define CORVANE_CALLBACK_V5(Id, Name, A1, A2, A3, A4, A5)                                         \
    CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2, A3, A4, A5), (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5), \
                             (, a1, a2, a3, a4, a5))
#define CORVANE_CALLBACK_V6(Id, Name, A1, A2, A3, A4, A5, A6)                                                \
    CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2, A3, A4, A5, A6), (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6), \
                             (, a1, a2, a3, a4, a5, a6))
#define CORVANE_CALLBACK_V7(Id, Name, A1, A2, A3, A4, A5, A6, A7)    \
    CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2, A3, A4, A5, A6, A7), \
                             (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7), (, a1, a2, a3, a4, a5, a6, a7))
#define CORVANE_CALLBACK_V8(Id, Name, A1, A2, A3, A4, A5, A6, A7, A8)                  \
    CORVANE_CALLBACK_MEMBERS(Id, Name, (A1, A2, A3, A4, A5, A6, A7, A8),               \
                             (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7, A8 a8), \
                             (, a1, a2, a3, a4, a5, a6, a7, a8))
