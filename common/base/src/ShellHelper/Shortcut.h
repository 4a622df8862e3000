#pragma once

#include <boost/filesystem/path.hpp>

namespace ShellHelper {

class Shortcut {
  public:
    // Gives a shortcut (an application entry file, "[Desktop Entry]") the icon file. True only when the icon
    // exists and the entry was rewritten with it; every failure gives false, nothing is thrown. The index of
    // an icon inside a file has no meaning for icon files here and is ignored.
    static bool SetIcon(const boost::filesystem::path& shortcut, const boost::filesystem::path& icon, int index);
};

}  // namespace ShellHelper
