#include "VerdictMarking.h"

#include "ClearMessageLocalization.h"
#include "Log.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneEmailProtection {

namespace {

// The director's names, as the suite's logs have always spelled them.
constexpr char InjectFunction[] =
    "CorvaneEmailProtection::Detail::DirectorImpl<struct CorvaneEmailProtection::IDirector>::InjectScanResultToEmail";
constexpr char ResultStringFunction[] =
    "CorvaneEmailProtection::Detail::DirectorImpl<struct CorvaneEmailProtection::IDirector>::GetScanResultString";

constexpr wchar_t SpamTag[] = L"Spam - Detected by Corvane Antivirus";
constexpr wchar_t PhishingTag[] = L"Phishing - Detected by Corvane Antivirus";
constexpr wchar_t MalwareTag[] = L"Malware - Detected by Corvane Antivirus";
constexpr wchar_t MalwareBody[] =
    L"This email was blocked by Corvane due to detection of malicious content or attachment(s).";
constexpr wchar_t ProductName[] = L"Corvane Email Protection";
constexpr wchar_t CleanSentence[] = L"This email is free from viruses and malware because %1% is active.";

}  // namespace

const wchar_t* Verdict::Name(std::int32_t verdict, const wchar_t* unknown) {
    switch (verdict) {
        case Clean:
            return L"Clean";
        case Spam:
            return L"Spam";
        case Phishing:
            return L"Phishing";
        case Malware:
            return L"Malware";
        default:
            return unknown;
    }
}

std::wstring VerdictMarking::GetScanResultString(std::int32_t verdict) {
    switch (verdict) {
        case Verdict::Spam:
            return std::wstring(L"[") + SpamTag + L"]";
        case Verdict::Phishing:
            return std::wstring(L"[") + PhishingTag + L"]";
        case Verdict::Malware:
            return std::wstring(L"[") + MalwareTag + L"]";
        default:
            CORVANE_EMAIL_PROTECTION_LOG(ResultStringFunction, Logger::LevelError,
                                         L"Unknown type. ScanResult = " << verdict);
            return std::wstring();
    }
}

std::wstring VerdictMarking::BlockingText() { return MalwareBody; }

bool VerdictMarking::InjectScanResultToEmail(const boost::shared_ptr<IMessage>& message, std::int32_t verdict) {
    CORVANE_EMAIL_PROTECTION_LOG(InjectFunction, Logger::LevelInfo,
                                 L"InjectScanResultToEmail. Scan Result = " << Verdict::Name(verdict, L""));
    if (verdict != Verdict::Clean) {
        const std::wstring tag = GetScanResultString(verdict);
        std::string charset = message->GetSubjectCharset();
        if (charset.empty()) charset = "UTF-8";
        // The tag is ASCII: its bytes are the same under every charset that can label it.
        const std::string narrowTag = StringHelper::ToNarrow(tag, StringHelper::CodePageAnsi);
        CORVANE_EMAIL_PROTECTION_LOG(InjectFunction, Logger::LevelDebug,
                                     L"Appending to subject - " << StringHelper::ToWide(narrowTag) << L". charset = "
                                                                << StringHelper::ToWide(charset));
        message->AppendToSubject(narrowTag, charset);
        if (verdict == Verdict::Malware) message->ReplaceBody(MalwareBody);
        return true;
    }
    const Footer footer{
        StringHelper::ToNarrow(ClearMessageLocalization::CreateHtmlMessage(CleanSentence, ProductName)),
        StringHelper::ToNarrow(ClearMessageLocalization::CreateTextMessage(CleanSentence, ProductName))};
    return message->AppendFooter(footer);
}

}  // namespace CorvaneEmailProtection
