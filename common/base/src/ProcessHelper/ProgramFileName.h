#pragma once

#include <boost/filesystem/path.hpp>

namespace ProcessHelper {

// The file of a program the suite names "X.exe": "X". Other names stay as they are. The only place a
// program's file name is spelled differently from the suite's name.
boost::filesystem::path ProgramFileName(const boost::filesystem::path& name);

}  // namespace ProcessHelper
