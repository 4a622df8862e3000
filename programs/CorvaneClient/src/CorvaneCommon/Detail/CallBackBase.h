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

    // A path received as text, made on the user-interface thread through the lossless conversion, so a name that
    // is not UTF-8 arrives unchanged.
    static boost::filesystem::path ToPath(const std::wstring& text);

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

}  // namespace Detail
}  // namespace CorvaneCommon

// One callback of a callback object: its signal, its Connect<Callback> accessor and the method the remote-call
// server calls, which copies the arguments and posts the raising of the signal to the user-interface loop.
#define CORVANE_CALLBACK_MEMBERS(Name, SIGNATURE, PARAMETERS, CAPTURES, ARGUMENTS)                     \
  public:                                                                                              \
    typedef boost::signals2::signal<void SIGNATURE> Name##Signal;                                      \
    boost::signals2::connection Connect##Name(const typename Name##Signal::slot_function_type& slot) { \
        return Name##_.connect(slot);                                                                  \
    }                                                                                                  \
    void Name PARAMETERS {                                                                             \
        this->PostToGuiLoop([this CORVANE_CALLBACK_EXPAND CAPTURES] { Name##_ ARGUMENTS; });           \
    }                                                                                                  \
                                                                                                       \
  private:                                                                                             \
    Name##Signal Name##_;

#define CORVANE_CALLBACK_EXPAND(...) __VA_ARGS__
#define CORVANE_CALLBACK_ARGUMENT(A) ::CorvaneCommon::Detail::SignalArgument<A>

#define CORVANE_CALLBACK_V0(Name) CORVANE_CALLBACK_MEMBERS(Name, (), (), (), ())
#define CORVANE_CALLBACK_V1(Name, A1) \
    CORVANE_CALLBACK_MEMBERS(Name, (CORVANE_CALLBACK_ARGUMENT(A1)), (A1 a1), (, a1), (a1))
#define CORVANE_CALLBACK_V2(Name, A1, A2)                                                                          \
    CORVANE_CALLBACK_MEMBERS(Name, (CORVANE_CALLBACK_ARGUMENT(A1), CORVANE_CALLBACK_ARGUMENT(A2)), (A1 a1, A2 a2), \
                             (, a1, a2), (a1, a2))
#define CORVANE_CALLBACK_V3(Name, A1, A2, A3)                                                                \
    CORVANE_CALLBACK_MEMBERS(                                                                                \
        Name, (CORVANE_CALLBACK_ARGUMENT(A1), CORVANE_CALLBACK_ARGUMENT(A2), CORVANE_CALLBACK_ARGUMENT(A3)), \
        (A1 a1, A2 a2, A3 a3), (, a1, a2, a3), (a1, a2, a3))
#define CORVANE_CALLBACK_V7(Name, A1, A2, A3, A4, A5, A6, A7)                                         \
    CORVANE_CALLBACK_MEMBERS(                                                                         \
        Name,                                                                                         \
        (CORVANE_CALLBACK_ARGUMENT(A1), CORVANE_CALLBACK_ARGUMENT(A2), CORVANE_CALLBACK_ARGUMENT(A3), \
         CORVANE_CALLBACK_ARGUMENT(A4), CORVANE_CALLBACK_ARGUMENT(A5), CORVANE_CALLBACK_ARGUMENT(A6), \
         CORVANE_CALLBACK_ARGUMENT(A7)),                                                              \
        (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7), (, a1, a2, a3, a4, a5, a6, a7),            \
        (a1, a2, a3, a4, a5, a6, a7))
