/*
 * Registers under the name "Application" a creator of recording main windows; it holds the
 * caller's journal by reference, so the journal must outlive the registration.
 */
#include "RecordingApplication.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktopTests {

void RecordingApplication::Register(std::vector<std::string>& journal) {
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"Application", [&journal] {
        return boost::shared_ptr<MarkupFrame::IClientFactoryObject>(boost::make_shared<RecordingApplication>(journal));
    });
}

}  // namespace CorvaneDesktopTests
