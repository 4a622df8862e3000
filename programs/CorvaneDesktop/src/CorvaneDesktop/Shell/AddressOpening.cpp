#include "CorvaneDesktop/Shell/AddressOpening.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "MarkupFrame/IFactory.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

void OpenAddress(const char* function, const std::wstring& address) {
    try {
        if (const boost::intrusive_ptr<MarkupFrame::IFactory> factory =
                MarkupFrame::MarkupFrameFactory::Instance()->Factory())
            if (const boost::intrusive_ptr<MarkupFrame::IDialogResponder> host = factory->GetDialogResponder())
                if (host->OpenAddress(address)) return;
        ProcessHelper::Process::ShellOpen(nullptr, address);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
