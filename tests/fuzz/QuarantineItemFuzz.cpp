// The quarantine store's item reader: a content file as it lies in the store's folder (the header checked against
// the file, then the bytes turned back and checked against the header's hash while they are restored). The store's
// folder is the service's, but its files outlive the program that wrote them: a damaged or replaced file must be
// refused, never trusted.

#include "ContentFile.h"
#include "Restorer.h"
#include "VendorSdk/Quarantine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private folder for the run: the item is written there and restored below it.
const std::string& Folder() {
    // Never destroyed: the clean-up at exit runs after every static that was made after it was registered.
    static const std::string& folder = *new std::string([] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-fuzz-quarantine-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { ::rmdir(Folder().c_str()); });
        return pattern;
    }());
    return folder;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start < path.size()) {
        const std::size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int items = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (items < 0) std::abort();
    const int item = ::openat(items, "item", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (item < 0 || ::write(item, data, size) != static_cast<ssize_t>(size)) std::abort();
    ::close(item);

    QuarantineStore::ContentHeader header;
    int content = -1;
    if (QuarantineStore::OpenContentFile(items, "item", content, header) == QUAR_ERROR_NONE) {
        QuarantineStore::RestorePlan plan;
        plan.folders = Components(Folder());
        plan.name = "restored";
        plan.content = content;
        plan.header = header;
        plan.owner = ::geteuid();
        plan.group = ::getegid();
        plan.mode = 0600;
        plan.buffer.resize(4096);
        QuarantineStore::WriteRestoredFile(plan);
        ::close(content);
        ::unlinkat(items, "restored", 0);
    }
    ::unlinkat(items, "item", 0);
    ::close(items);
    return 0;
}
