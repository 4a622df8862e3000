#include "Rpc/RpcFeedback.h"

#include "Logger/Log.h"
#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcFeedbackImplData>;

namespace {

// A text of the form as it may go to the maker: cut to `limit` characters, with one line naming the field.
std::wstring Bounded(const std::wstring& text, std::size_t limit, const wchar_t* field) {
    if (text.size() <= limit) return text;
    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelWarning,
                L"RpcFeedback::Send: the " << field << L" was cut to " << limit << L" characters");
    return text.substr(0, limit);
}

}  // namespace

RpcFeedback::RpcFeedback() = default;

RpcFeedback::~RpcFeedback() = default;

void RpcFeedback::AttachSignals() {
    const boost::intrusive_ptr<CorvaneFeedback::IDirector> director = modules ? modules->Feedback() : nullptr;
    const boost::intrusive_ptr<CorvaneFeedback::ISignals> signals = director ? director->Signals() : nullptr;
    if (!signals) return;
    started_ = signals->Started(Detail::Relay(*this, [](RpcFeedback& self) {
        self.EmitSignalIf([](RcfClient<IRpcFeedbackSignal>& client) { client.Started(RCF::Oneway); });
    }));
    stoped_ = signals->Stoped(Detail::Relay(*this, [](RpcFeedback& self) {
        self.EmitSignalIf([](RcfClient<IRpcFeedbackSignal>& client) { client.Stoped(RCF::Oneway); });
    }));
    failed_ = signals->Failed(Detail::Relay(*this, [](RpcFeedback& self) {
        self.EmitSignalIf([](RcfClient<IRpcFeedbackSignal>& client) { client.Failed(RCF::Oneway); });
    }));
    done_ = signals->Done(Detail::Relay(*this, [](RpcFeedback& self) {
        self.EmitSignalIf([](RcfClient<IRpcFeedbackSignal>& client) { client.Done(RCF::Oneway); });
    }));
}

void RpcFeedback::Send(const Feedback& feedback) {
    const auto director = modules ? modules->Feedback() : nullptr;
    if (!director) return;
    // The caller as the request arrived: the logs attachment is gathered for this user.
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    const auto form = director->CreateFeedback();
    form->UserName(Bounded(feedback.UserName, 256, L"user name"));
    form->Email(Bounded(feedback.Email, 256, L"e-mail address"));
    form->ProblemType(feedback.ProblemType);
    form->Description(Bounded(feedback.Description, 64 * 1024, L"description"));
    form->Product(feedback.Product);
    form->ProductVersion(Bounded(feedback.ProductVersion, 64, L"product version"));
    form->AttachLogs(feedback.AttachLogs);
    form->Sender({caller.uid, Detail::IsAdministrator(caller)});
    director->Send(form);
}

void RpcFeedback::Stop() {
    const auto director = modules ? modules->Feedback() : nullptr;
    if (!director) return;
    // A form in progress is its sender's: another user may not cancel it (an administrator may).
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    if (Detail::IsAdministrator(caller)) {
        director->Stop();
        return;
    }
    if (!director->StopFor(caller.uid))
        Detail::RefuseCaller("IRpcFeedback::Stop", caller, L"the form being sent is another user's");
}

}  // namespace CorvaneServiceKernel
