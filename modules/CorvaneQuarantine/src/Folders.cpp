#include "Folders.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"

#include <boost/filesystem/operations.hpp>

namespace CorvaneQuarantine {
namespace Detail {

boost::filesystem::path EngineFolder() {
    // Made absolute but deliberately not normalised: the ".." steps are resolved by the file system, against the
    // folders the program really lies in.
    return boost::filesystem::system_complete(ProcessHelper::Process::Path(nullptr).parent_path() / ".." / ".." /
                                              "Antimalware Engine" / "3.0.129.0");
}

boost::filesystem::path QuarantineFolder() { return CorvaneCommon::DataFolder() / "Quarantine"; }

}  // namespace Detail
}  // namespace CorvaneQuarantine
