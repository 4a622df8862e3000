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

void RpcFeedback::EmitToSender(const std::function<void(RcfClient<IRpcFeedbackSignal>&)>& send) {
    std::optional<std::uint32_t> sender;
    {
        std::lock_guard<std::mutex> lock(senderMutex_);
        sender = sender_;
    }
    if (!sender) return;
    EmitSignalTo([uid = *sender](const Detail::Viewer& viewer) { return viewer.IsUser(uid); }, send);
}

void RpcFeedback::AttachSignals() {
    const boost::intrusive_ptr<CorvaneFeedback::IDirector> director = modules ? modules->Feedback() : nullptr;
    const boost::intrusive_ptr<CorvaneFeedback::ISignals> signals = director ? director->Signals() : nullptr;
    if (!signals) return;
    using Client = RcfClient<IRpcFeedbackSignal>;
    started_ = signals->Started(Detail::Relay(
        *this, [](RpcFeedback& self) { self.EmitToSender([](Client& client) { client.Started(RCF::Oneway); }); }));
    stoped_ = signals->Stoped(Detail::Relay(
        *this, [](RpcFeedback& self) { self.EmitToSender([](Client& client) { client.Stoped(RCF::Oneway); }); }));
    failed_ = signals->Failed(Detail::Relay(
        *this, [](RpcFeedback& self) { self.EmitToSender([](Client& client) { client.Failed(RCF::Oneway); }); }));
    done_ = signals->Done(Detail::Relay(
        *this, [](RpcFeedback& self) { self.EmitToSender([](Client& client) { client.Done(RCF::Oneway); }); }));
}

void RpcFeedback::Send(const Feedback& feedback) {
    const auto director = modules ? modules->Feedback() : nullptr;
    if (!director) throw RCF::Exception(RCF::RcfError_FeatureNotAvailable, "IRpcFeedback::Send: no feedback module");
    // The caller as the request arrived: the logs attachment is gathered for this user.
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    const auto form = director->CreateFeedback();
    using Kept = MethodRules::FeedbackBounds;
    form->UserName(Bounded(feedback.UserName, Kept::KeptNameCharacters, L"user name"));
    form->Email(Bounded(feedback.Email, Kept::KeptEmailCharacters, L"e-mail address"));
    form->ProblemType(feedback.ProblemType);
    form->Description(Bounded(feedback.Description, Kept::KeptDescriptionCharacters, L"description"));
    form->Product(feedback.Product);
    form->ProductVersion(Bounded(feedback.ProductVersion, Kept::KeptVersionCharacters, L"product version"));
    form->AttachLogs(feedback.AttachLogs);
    form->Sender({caller.uid, Detail::IsAdministrator(caller)});
    std::lock_guard<std::mutex> lock(senderMutex_);
    const std::optional<std::uint32_t> earlier = sender_;
    sender_ = caller.uid;
    if (director->Send(form)) return;
    sender_ = earlier;
    throw RCF::Exception(RCF::RcfError_Busy, "IRpcFeedback::Send: another form is being sent; this one was not");
}

bool RpcFeedback::SendsForm(const Detail::CallerIdentity& caller) {
    const auto director = modules ? modules->Feedback() : nullptr;
    return !director || director->SendsFor(caller.uid);
}

// A form in progress is its sender's: another user may not cancel it (an administrator may). Another user's run
// that began after the row's look is left alone: StopFor stops only the caller's own.
void RpcFeedback::Stop() {
    const auto director = modules ? modules->Feedback() : nullptr;
    if (!director) return;
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    if (Detail::IsAdministrator(caller))
        director->Stop();
    else
        director->StopFor(caller.uid);
}

}  // namespace CorvaneServiceKernel
