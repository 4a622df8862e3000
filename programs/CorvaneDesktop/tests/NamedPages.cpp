#include "NamedPages.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "DllHelper/DllObject.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <cerrno>

namespace CorvaneDesktopTests {

using CorvaneDesktop::View::Application;

namespace {

// Every name the main window creates, then those the Features page creates, then the support form.
std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    for (std::size_t child = 0; child < Application::ChildCount; ++child)
        names.push_back(Application::ChildName(static_cast<Application::Child>(child)));
    for (std::size_t child = 0; child < CorvaneDesktop::View::Features::ChildCount; ++child)
        names.push_back(
            CorvaneDesktop::View::Features::ChildName(static_cast<CorvaneDesktop::View::Features::Child>(child)));
    names.push_back(L"SupportCenter");
    return names;
}

}  // namespace

NamedPage::NamedPage(std::wstring name, std::vector<std::string>& journal)
    : name_(std::move(name)), journal_(journal) {}

void NamedPage::RegisterAll(std::vector<std::string>& journal) {
    for (const std::wstring& name : Names()) {
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(name, [name, &journal] {
            journal.push_back(StringHelper::ToNarrow(name) + " created");
            return boost::make_shared<NamedPage>(name, journal);
        });
    }
}

boost::intrusive_ptr<CorvaneDesktopTest::MemoryStorage> NamedPage::Skin() {
    const boost::intrusive_ptr<CorvaneDesktopTest::MemoryStorage> skin =
        DllHelper::Create<CorvaneDesktopTest::MemoryStorage>();
    skin->Put(L"Application.htm", CorvaneDesktopTest::DefaultSkin()->Read(L"Application.htm"));
    for (const std::wstring& name : Names())
        skin->Put(name + L".htm",
                  "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div id=\"page\">page</div></body></html>");
    return skin;
}

void NamedPage::SetValidationScenario(ValidationScenario::Enum value) {
    scenario = value;
    Record("SetValidationScenario " + std::to_string(value));
}

void NamedPage::SetInputScenario(InputScenario::Enum value) { Record("SetInputScenario " + std::to_string(value)); }

void NamedPage::Record(const std::string& call) { journal_.push_back(StringHelper::ToNarrow(name_) + " " + call); }

std::string ShownLightBox(MarkupFrame::ITestDriver& driver, Application& application) {
    if (!driver.IsShown(driver.Find(application.GetWindow()->GetDocument(), L"#light-box"))) return "none";
    std::string shown;
    for (std::size_t child = 0; child < Application::ChildCount; ++child) {
        const auto page = application.GetChild(static_cast<Application::Child>(child));
        if (child != Application::Features && driver.IsShown(driver.Find(page->GetFrame()->GetDocument(), L"body")))
            shown += (shown.empty() ? "" : "+") +
                     StringHelper::ToNarrow(Application::ChildName(static_cast<Application::Child>(child)));
    }
    return shown;
}

int OpeningShell::Open(const std::string& target) {
    opened.push_back(target);
    return openResult;
}

int OpeningShell::RunAsAdministrator(const std::string&, const std::vector<std::string>&) { return EPERM; }

int OpeningShell::Reboot() { return EPERM; }

}  // namespace CorvaneDesktopTests
