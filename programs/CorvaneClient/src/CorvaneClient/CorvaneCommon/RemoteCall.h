#pragma once

#include <exception>
#include <functional>
#include <string>

namespace CorvaneCommon {

// Runs one step of a handler that calls the service. A remote-call failure ends the step, not the handler or the
// page: it is logged at level 4000 under the handler's function name and the program's component
// ("RCF::RemoteException:" or "RCF::Exception:" followed by the library's error text) and false is returned.
// Other exceptions pass.
bool ContainRemoteFailure(const char* function, const std::function<void()>& step);

// Whether the failure is the service refusing the request to this user (remote error 13): lowering protection
// outside the administrators' group.
bool IsAccessDenied(const std::exception& failure);

// What the user is told when the service refused to lower a protection, translated.
std::wstring ProtectedChangeRefusalText();

// Runs one step that changes a protection setting. A refusal (remote error 13) is logged once at level 3000
// ("refused: " and the service's text) and then told to the user through tell, so it is never a silent no-op;
// every other remote failure is contained as ContainRemoteFailure does. False when the step did not complete.
bool ContainRefusedChange(const char* function, const std::function<void()>& step, const std::function<void()>& tell);

// As ContainRefusedChange, and every other remote failure, logged as ContainRemoteFailure logs it, is then told too:
// failed gets the failure's own text (the service's reason when it gave one), so a change that did not happen is
// never shown as nothing.
bool ContainRefusedChange(const char* function, const std::function<void()>& step, const std::function<void()>& tell,
                          const std::function<void(const std::wstring& reason)>& failed);

// What the user is told when a change was not made for another reason than a refusal, translated, with the
// failure's text after it as a sentence of its own (as ReasonInWords makes it).
std::wstring FailedChangeText(const std::wstring& reason);

// The reason a failed call gives the user: the service's text as a sentence of its own (without the method names
// the kernel puts before it for the log, its first letter a capital, a full stop at its end), but for a value the
// kernel refused as out of its method's declared bound, whose text names the method and the argument for the log:
// that one is said in the product's words, translated.
std::wstring FailureReason(const std::exception& failure);
// A text of the service's as the user reads it, as FailureReason makes it.
std::wstring ReasonInWords(const std::string& text);
// The same without the method names alone, its case and end as they are: for a reason that goes on a sentence
// after a colon ("The scan was not started: a scan is running").
std::wstring ReasonWithoutNames(const std::string& text);

// Whether a scan's start was answered that it waits its turn behind another user's scan (error 38 with the
// scanner's ScanWaitsItsTurnError): nothing started now, but the request was taken and the scan starts by itself
// when its turn comes, so it is told as waiting, never as "not started".
bool ScanWaitsItsTurn(const std::exception& answer);
// What a program shows for such a start: the title "The scan waits its turn", translated, and the service's reason
// in words (ReasonInWords), translated when it is the usual one, which counts no scans before it.
std::wstring ScanWaitsTitle();
std::wstring ScanWaitsText(const std::string& serviceText);

}  // namespace CorvaneCommon
