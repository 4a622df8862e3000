#pragma once

#include "IMessage.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace CorvaneEmailProtection {

// The verdict of a message, as the anti-spam module gives it (the e-mail protection's own malware hit is 3 too).
struct Verdict {
    enum Enum : std::int32_t { Clean = 0, Spam = 1, Phishing = 2, Malware = 3 };

    // The verdict's name for the log; `unknown` for a number that is no verdict.
    static const wchar_t* Name(std::int32_t verdict, const wchar_t* unknown);
};

// How the director marks a scanned message before the mail program gets it: a tag in front of the subject of spam,
// phishing and malware, the blocking text in place of a malware message's content, and the notice on a clean one.
// Touches only the message; any thread.
class VerdictMarking {
  public:
    // True when the message changed and must be written back. The message's own failures pass through.
    static bool InjectScanResultToEmail(const boost::shared_ptr<IMessage>& message, std::int32_t verdict);
    // The subject tag in brackets; empty (logged) for clean and unknown verdicts.
    static std::wstring GetScanResultString(std::int32_t verdict);
    // What a malware message's content is replaced with.
    static std::wstring BlockingText();
};

}  // namespace CorvaneEmailProtection
