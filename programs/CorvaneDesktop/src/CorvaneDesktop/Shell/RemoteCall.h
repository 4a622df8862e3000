#pragma once

#include <exception>
#include <functional>
#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Runs one step of a page handler that calls the service. A remote-call failure ends the step, not the handler
// or the page: it is logged at level 4000 under the handler's function name ("RCF::RemoteException:" or
// "RCF::Exception:" followed by the library's error text) and false is returned. Other exceptions pass.
bool ContainRemoteFailure(const char* function, const std::function<void()>& step);

// A handler (a slot with any arguments) whose every run is one ContainRemoteFailure step under that function name.
template <class Step>
auto Contained(const char* function, Step step) {
    return [function, step](auto&&... arguments) { ContainRemoteFailure(function, [&] { step(arguments...); }); };
}

// Whether the failure is the service refusing the request to this user (remote error 13): lowering protection
// outside the administrators' group.
bool IsAccessDenied(const std::exception& failure);

// What the user is told when the service refused to lower a protection, translated.
std::wstring ProtectedChangeRefusalText();

// Runs one step that changes a protection setting. A refusal (remote error 13) is logged once at level 3000 and
// told to the user in the shared message box ("Warning!", the refusal text, "OK" alone); every other remote
// failure is logged as ContainRemoteFailure does and told in the same box ("Error", FailedChangeText with the
// failure's text). False when the step did not complete. The box is put in front of any light box already open,
// where the user acted. It is reached through the main window and the message box page while they live; without
// them only the line is written.
bool ContainProtectedChange(const char* function, const std::function<void()>& step);
// The same with the page's own refusal text (a refusal that is not about lowering a protection).
bool ContainProtectedChange(const char* function, const std::function<void()>& step, const std::wstring& refusal);

// What the user is told when a change was not made for another reason than a refusal, the failure's text after it.
std::wstring FailedChangeText(const std::wstring& reason);

// The failure's text as the user is told it: the service's, but for a value out of its method's bound, which the
// kernel words for the log and the page in the product's words.
std::wstring FailureReason(const std::exception& failure);

// Runs one step of something the user asked for that changes no setting (a scan or a clean started, a report
// opened): a refusal is logged at 3000 and told with `refusal` ("Only an administrator of this computer can do
// this." unless given), every other remote failure logged as ContainRemoteFailure does and told with
// FailedActionText and its text, in the box ContainProtectedChange uses. False when the step did not complete.
bool ContainUserAction(const char* function, const std::function<void()>& step);
bool ContainUserAction(const char* function, const std::function<void()>& step, const std::wstring& refusal);

// What the user is told when what they asked for was not done for another reason than a refusal, translated, the
// failure's text after it.
std::wstring FailedActionText(const std::wstring& reason);

// Handlers (slots with any arguments) for what the user does, whose every run is one step under that function
// name: a change told as ContainProtectedChange tells it, with the page's refusal text when one is given, or an
// action told as ContainUserAction tells it. A user's click never ends in a line of the log alone.
template <class Step>
auto ToldChange(const char* function, Step step) {
    return [function, step](auto&&... arguments) { ContainProtectedChange(function, [&] { step(arguments...); }); };
}
template <class Step>
auto ToldChange(const char* function, Step step, std::wstring refusal) {
    return [function, step, refusal](auto&&... arguments) {
        ContainProtectedChange(
            function, [&] { step(arguments...); }, refusal);
    };
}
template <class Step>
auto ToldAction(const char* function, Step step) {
    return [function, step](auto&&... arguments) { ContainUserAction(function, [&] { step(arguments...); }); };
}

// Tells the user that what they asked for did not happen: the shared box ("Error", the text, "OK" alone) in
// front of any light box open. Without the main window or the box page nothing is shown.
void TellFailure(const std::wstring& text);
// Tells the user why what they typed or chose was not taken, before anything was sent: the same box ("Warning!", the
// text, "OK" alone) in front of any light box open, which stays behind it with what was typed.
void TellWarning(const std::wstring& text);
// Tells the user that what they asked for was done, in the same box with the title given.
void TellDone(const std::wstring& title, const std::wstring& text);

}  // namespace Presenter
}  // namespace CorvaneDesktop
