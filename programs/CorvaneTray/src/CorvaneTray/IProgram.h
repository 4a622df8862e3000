#pragma once

#include "Localization/IDirector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneTray {

// The component name of every log line of the tray program, and the name of its log file.
extern const wchar_t* const Component;

// What the pages (the icon, its menu, the balloons and the pop-ups) ask of the program that holds them: its
// language, the desktop openers and the browser view. The start implements it and hands it to the pages when it
// registers them, so that no page reaches up to the start. For the user-interface loop's thread only.
class IProgram {
  public:
    virtual ~IProgram() = default;

    // The language the pages show (none before the start has loaded it).
    virtual boost::intrusive_ptr<Localization::IDirector> LocalizationDirector() const = 0;
    // The desktop program, then (for the last three) the page it is asked to show.
    virtual void OpenMainApplication() = 0;
    virtual void ShowMainPage() = 0;
    virtual void ShowScan() = 0;
    virtual void ShowRtpHistory() = 0;
    virtual void ShowMainApplicationPinCode() = 0;
    // The file managers' scan entries the user registered, relabelled in that language.
    virtual void RelabelShellEntries(std::uint64_t localeId) = 0;
    // Whether the tray shows its pages in a browser view too, and that view opened for the user.
    virtual bool BrowserViewOn() const = 0;
    virtual bool OpenBrowserView() = 0;
};

// The program as the pages know it: the one the start handed over (HandProgram) before it registered the pages.
// Throws std::logic_error when none was handed, a fault of the start.
IProgram& Program();
void HandProgram(IProgram& program);

}  // namespace CorvaneTray
