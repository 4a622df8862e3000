#include "ProcessHelper/ProgramFileName.h"

#include <cctype>
#include <string>

namespace ProcessHelper {

boost::filesystem::path ProgramFileName(const boost::filesystem::path& name) {
    const std::string file = name.filename().string();
    if (file.size() > 4) {
        std::string tail = file.substr(file.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe") {
            const std::string mapped = file.substr(0, file.size() - 4);
            return name.has_parent_path() ? name.parent_path() / mapped : boost::filesystem::path(mapped);
        }
    }
    return name;
}

}  // namespace ProcessHelper
