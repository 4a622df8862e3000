#include "CompiledEngine.h"

#include "ScanSession.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/filesystem/operations.hpp>

#include <clamav.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ScanEngine {

namespace {

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

bool IsContainerDatabase(const std::string& name) { return EndsWith(name, ".cvd") || EndsWith(name, ".cld"); }

// The signature files libclamav reads from a folder, bytecode (.cbc) left out as it is never loaded.
bool IsSignatureDatabase(const std::string& name) {
    static const char* const extensions[] = {".cvd", ".cld", ".cud",  ".db",  ".hdb",  ".hsb",  ".hdu", ".hsu",
                                             ".mdb", ".msb", ".mdu",  ".msu", ".ndb",  ".ndu",  ".ldb", ".ldu",
                                             ".idb", ".cdb", ".crb",  ".pdb", ".gdb",  ".wdb",  ".ftm", ".fp",
                                             ".sfp", ".ign", ".ign2", ".yar", ".yara", ".pwdb", ".imp"};
    for (const char* extension : extensions)
        if (EndsWith(name, extension)) return true;
    return false;
}

// When the definitions were released: the newest build time of the signed containers, or else the newest
// modification time of the signature files.
std::uint32_t ReleaseTimeOf(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return 0;
    std::uint32_t built = 0;
    std::uint32_t modified = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (!IsSignatureDatabase(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        modified = std::max(modified, static_cast<std::uint32_t>(status.st_mtime));
        if (IsContainerDatabase(name)) {
            if (cl_cvd* header = cl_cvdhead(path.c_str())) {
                built = std::max(built, static_cast<std::uint32_t>(header->stime));
                cl_cvdfree(header);
            }
        }
    }
    ::closedir(directory);
    return built ? built : modified;
}

}  // namespace

std::atomic<int> CompiledEngine::liveCount_{0};

CompiledEngine::CompiledEngine(cl_engine* engine, boost::filesystem::path temporaryFolder)
    : engine_(engine), temporaryFolder_(std::move(temporaryFolder)) {
    ++liveCount_;
}

CompiledEngine::~CompiledEngine() {
    cl_engine_free(engine_);
    boost::system::error_code ignored;
    boost::filesystem::remove_all(temporaryFolder_, ignored);
    --liveCount_;
}

std::int32_t CompiledEngine::Build(const std::string& definitionsFolder, const boost::filesystem::path& temporaryRoot,
                                   std::shared_ptr<const CompiledEngine>& engine) {
    struct stat status {};
    if (::stat(definitionsFolder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return THREAT_SCANNER_PATH_ERROR;

    std::string pattern = (temporaryRoot / ("engine-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return THREAT_SCANNER_TMP_PATH;
    const boost::filesystem::path temporaryFolder = pattern;

    cl_engine* handle = cl_engine_new();
    if (!handle) {
        boost::system::error_code ignored;
        boost::filesystem::remove(temporaryFolder, ignored);
        return THREAT_SCANNER_ALLOCATING_ENGINE;
    }
    // From here the engine object owns the handle and the folder, whatever happens next.
    std::shared_ptr<CompiledEngine> built(new CompiledEngine(handle, temporaryFolder));

    if (cl_engine_set_str(handle, CL_ENGINE_TMPDIR, temporaryFolder.c_str()) != CL_SUCCESS)
        return THREAT_SCANNER_TMP_PATH;
    // libclamav's cache remembers content it found clean, keyed by content alone. Instances differ in what they
    // look into (archives, mail, limits) and a stopped scan skips content: a shared cache would let one
    // instance's partial look stand for a full verdict in another. So every scan looks at everything it may.
    cl_engine_set_num(handle, CL_ENGINE_DISABLE_CACHE, 1);

    unsigned int signatures = 0;
    if (cl_load(definitionsFolder.c_str(), handle, &signatures, CL_DB_STDOPT & ~CL_DB_BYTECODE) != CL_SUCCESS ||
        signatures == 0)
        return THREAT_SCANNER_LOADING_ENGINE;
    ScanSession::InstallCallbacks(handle);
    const cl_error_t compiled = cl_engine_compile(handle);
    if (compiled == CL_EMEM) return THREAT_SCANNER_NO_MEMORY;
    if (compiled != CL_SUCCESS) return THREAT_SCANNER_LOADING_ENGINE;

    built->signatureCount_ = signatures;
    built->releaseTime_ = ReleaseTimeOf(definitionsFolder);
    engine = std::move(built);
    return THREAT_SCANNER_SUCCESS;
}

}  // namespace ScanEngine
