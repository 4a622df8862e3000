/*
 * Opens web addresses and folders for the user. Both functions end in ShellOpenOrTell, which turns
 * an exception from the shell into a log line and a message, but an address is first offered to
 * the page model's host.
 */
#include "CorvaneDesktop/Shell/AddressOpening.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "MarkupFrame/IFactory.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// The shell's open, logged and told when it could not hand the target on.
void ShellOpenOrTell(const char* function, const std::wstring& target, const std::wstring& told) {
    // The exception stops here, so callers learn of a failure neither by an exception nor by a
    // return value.
    try {
        ProcessHelper::Process::ShellOpen(nullptr, target);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
        TellFailure(told);
    }
}

}  // namespace

void OpenAddress(const char* function, const std::wstring& address) {
    // Any of three things leads on to the shell: no factory, no dialog responder, or a responder
    // that does not take the address.
    if (const boost::intrusive_ptr<MarkupFrame::IFactory> factory =
            MarkupFrame::MarkupFrameFactory::Instance()->Factory())
        if (const boost::intrusive_ptr<MarkupFrame::IDialogResponder> host = factory->GetDialogResponder())
            if (host->OpenAddress(address)) return;
    ShellOpenOrTell(function, address, Translate("The page could not be opened:") + L" " + View::ShownText(address));
}

void OpenFolder(const char* function, const std::wstring& folder, const std::wstring& unopened) {
    ShellOpenOrTell(function, folder, unopened + L" " + View::ShownText(folder));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
