#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace MarkupFrame {

// One entry of a file dialog's filter list ("Application", "*.exe").
struct FileFilter {
    std::wstring description;
    std::wstring pattern;
};

// Who answers the windows' file and folder dialogs. A page model has no one to ask: the factory's own responder
// cancels every dialog (an empty path); tests and hosts replace it. Called on the loop's thread.
class CORVANE_VISIBLE IDialogResponder : public DllHelper::IDllObject {
  public:
    // An empty path cancels the dialog.
    virtual boost::filesystem::path ChooseFolder(bool allowNewFolder) = 0;
    virtual boost::filesystem::path ChooseFileToOpen(const std::vector<FileFilter>& filters, std::uint32_t flags) = 0;
    virtual boost::filesystem::path ChooseFileToSave(const std::vector<FileFilter>& filters,
                                                     const std::wstring& proposedName,
                                                     const std::wstring& defaultExtension, std::uint32_t flags) = 0;
    // Hands a web address to whoever shows the windows, to be opened there (a browser that shows them opens it in
    // a new tab). False when the responder shows nothing that could open it: the program opens it itself then.
    virtual bool OpenAddress(const std::wstring& address) {
        (void)address;
        return false;
    }
};

}  // namespace MarkupFrame
