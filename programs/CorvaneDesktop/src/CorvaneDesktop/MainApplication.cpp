// The parts of the program's start that need the service connections.

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneDesktop {

void Main::RestoreApplication(const std::wstring& text) {
    try {
        const boost::shared_ptr<CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcApplication>> client =
            CorvaneCommon::ApplicationServer::Instance()->Client();
        if (client) client->Restore(std::wstring(text));
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::RestoreApplication", Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::RestoreApplication", Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    }
}

}  // namespace CorvaneDesktop
