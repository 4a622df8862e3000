#include "Rpc/RpcFeedback.h"

#include "Logger/Log.h"
#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"
#include "StringHelper/StringHelper.h"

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
    // Each event of a run goes to the programs of the user whose form it sends.
    using Client = RcfClient<IRpcFeedbackSignal>;
    started_ = signals->Started(Detail::Relay(*this, [](RpcFeedback& self, std::uint32_t sender) {
        self.Emit<Signal::Method::Started>(CorvaneCommon::Recipients::User(sender),
                                           [](Client& client) { client.Started(RCF::Oneway); });
    }));
    stoped_ = signals->Stoped(Detail::Relay(*this, [](RpcFeedback& self, std::uint32_t sender) {
        self.Emit<Signal::Method::Stoped>(CorvaneCommon::Recipients::User(sender),
                                          [](Client& client) { client.Stoped(RCF::Oneway); });
    }));
    failed_ = signals->Failed(Detail::Relay(*this, [](RpcFeedback& self, std::uint32_t sender) {
        self.Emit<Signal::Method::Failed>(CorvaneCommon::Recipients::User(sender),
                                          [](Client& client) { client.Failed(RCF::Oneway); });
    }));
    done_ = signals->Done(Detail::Relay(*this, [](RpcFeedback& self, std::uint32_t sender) {
        self.Emit<Signal::Method::Done>(CorvaneCommon::Recipients::User(sender),
                                        [](Client& client) { client.Done(RCF::Oneway); });
    }));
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
    // The user's own program logs, as the user's program read them; the service reads nothing of the user's folders.
    std::vector<CorvaneFeedback::ProgramLog> logs;
    if (feedback.AttachLogs)
        for (const FeedbackLog& log : feedback.ProgramLogs)
            logs.push_back({StringHelper::ToNarrow(log.Name), log.Content, log.Size});
    form->ProgramLogs(logs);
    form->Sender({caller.uid, Detail::IsAdministrator(caller)});
    if (director->Send(form)) {
        const std::lock_guard<std::mutex> counting(formsMutex_);
        forms_[caller.uid].push_back({clock_(), FormBytes(feedback)});
        return;
    }
    throw RCF::Exception(RCF::RcfError_Busy, "IRpcFeedback::Send: another form is being sent; this one was not");
}

std::uint64_t RpcFeedback::FormBytes(const Feedback& feedback) {
    std::uint64_t bytes = 0;
    for (const std::wstring* text :
         {&feedback.UserName, &feedback.Email, &feedback.Description, &feedback.ProductVersion, &feedback.Extra})
        bytes += MethodRules::WireBytes(*text);
    return bytes + (feedback.AttachLogs ? MethodRules::FeedbackBounds::LogsBytes : 0);
}

Detail::QuotaUse RpcFeedback::OwnForms(const Detail::CallerIdentity& caller, const Feedback& feedback) {
    Detail::QuotaUse use;
    use.addedCount = 1;
    use.addedBytes = FormBytes(feedback);
    const std::lock_guard<std::mutex> lock(formsMutex_);
    const auto sent = forms_.find(caller.uid);
    if (sent == forms_.end()) return use;
    const auto now = clock_();
    while (!sent->second.empty() && now - sent->second.front().time >= std::chrono::hours(24)) sent->second.pop_front();
    if (sent->second.empty()) {
        forms_.erase(sent);
        return use;
    }
    use.heldCount = sent->second.size();
    for (const SentForm& form : sent->second) use.heldBytes += form.bytes;
    return use;
}

void RpcFeedback::SetClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock) {
    const std::lock_guard<std::mutex> lock(formsMutex_);
    clock_ = std::move(clock);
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
