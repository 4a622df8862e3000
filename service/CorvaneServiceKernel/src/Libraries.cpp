#include "Libraries.h"

#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

namespace {

// Set only by tests, before any library set is made.
boost::filesystem::path& FolderForTesting() {
    static boost::filesystem::path folder;
    return folder;
}

// The library file of each module, by the name of its row in the module table.
namespace LibraryFile {
#define CORVANE_KERNEL_LIBRARY_FILE(Name, slot, Namespace, library, ...) const wchar_t* const Name = library;
CORVANE_KERNEL_MODULES(CORVANE_KERNEL_LIBRARY_FILE)
#undef CORVANE_KERNEL_LIBRARY_FILE
}  // namespace LibraryFile

}  // namespace

Libraries::Libraries() {
    // Assigned in the body: the load order is not the declaration order.
#define CORVANE_KERNEL_LOAD(Name) Name = LoadLibraryW(LibraryFile::Name);
    CORVANE_KERNEL_LOAD_ORDER(CORVANE_KERNEL_LOAD)
#undef CORVANE_KERNEL_LOAD
}

boost::shared_ptr<DllHelper::Dll> Libraries::LoadLibraryW(const std::wstring& fileName) {
    boost::shared_ptr<DllHelper::Dll> library;
    try {
        // The host program's folder, not the kernel library's: the modules are installed beside the service.
        const boost::filesystem::path folder =
            FolderForTesting().empty() ? ProcessHelper::Process::Path(nullptr).parent_path() : FolderForTesting();
        library = boost::make_shared<DllHelper::Dll>(folder / StringHelper::ToNarrow(fileName));
    } catch (const boost::exception& e) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::Libraries::LoadLibraryW",
                             Logger::LevelError, StringHelper::ToWide(boost::diagnostic_information(e)));
    }
    return library;
}

void Libraries::SetFolderForTesting(const boost::filesystem::path& folder) { FolderForTesting() = folder; }

}  // namespace CorvaneServiceKernel
