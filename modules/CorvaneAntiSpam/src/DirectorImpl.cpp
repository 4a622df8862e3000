/*
 * Runs the anti-spam engine from a library loaded at run time and turns its result flags into one
 * verdict. The constructor and ReloadDefinitions both go through Init, which loads the library
 * once and then initialises the engine with a definitions folder. Both scans hand their engine
 * call to ScanWith, which prepares the parameters, checks the result, logs the details and picks
 * the verdict. A failed start is thrown to the creator, while engine failures in a reload or scan
 * are logged. The library has to stay loaded until the engine has been uninitialised.
 */
#include "DirectorImpl.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "DllHelper/DllObject.h"
#include "Error.h"
#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "StringHelper/LoggedUrl.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <cstring>

// The definitions-locations archive logs under this library's name. Defined here, in an object every user of the
// module's code links, so that it takes the place of the archive's weak default.
const wchar_t* CorvaneDefinitionsUpdater::DefinitionsLocations::LogComponent() { return L"CorvaneAntiSpam"; }

namespace CorvaneAntiSpam {
namespace Detail {

namespace {

using CorvaneDefinitionsUpdater::ComponentType;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;

// Reads the exception being handled, so it is of use only inside a catch block.
std::wstring DiagnosticText() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

std::wstring Text(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

std::u16string Utf16(const boost::filesystem::path& path) { return StringHelper::ToUtf16(Text(path)); }

}  // namespace

boost::intrusive_ptr<IDirector> DirectorImpl::Create(const boost::intrusive_ptr<IParameters>& parameters) {
    return DllHelper::Create<DirectorImpl>(parameters);
}

DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters) : parameters_(parameters) {
    // Tells the catch block whether there is an engine to shut down. The destructor does not run
    // when a constructor throws, so a failure in creating the options would otherwise leave the
    // engine initialised.
    bool started = false;
    try {
        signals_ = DllHelper::Create<SignalsImpl>();
        const boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> given = parameters_->DefinitionsLocation();
        // A location set by the caller wins; the stored one is read only when none was given.
        Init(given ? *given : LoadDefinitionsLocation());
        started = true;
        options_ = DllHelper::Create<OptionsImpl>(LibraryWeakPtr(library_), signals_);
    } catch (const std::exception&) {
        // The library goes with this object's members: an engine left running would outlive its code. Any failure
        // leaves as the suite's exception, which the kernel catches and logs, so that none can end the service.
        if (started) DeinitAntispamEngine();
        // Still describes the failure that led here, even if the shutdown above caught and logged
        // one of its own.
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

DirectorImpl::~DirectorImpl() {
    // Comes first because it looks up a function in the library, which is released last, after the
    // function objects taken from it.
    DeinitAntispamEngine();
    options_.reset();
    signals_.reset();
    parameters_.reset();
    initialize_.reset();
    scanBuffer_.reset();
    scanPath_.reset();
    library_.reset();
}

void DirectorImpl::Init(CorvaneCommon::DefinitionsLocationType::Enum location) {
    // Keeps two reloads from initialising the engine at the same time. Scans do not take this
    // lock.
    std::lock_guard<std::mutex> lock(startMutex_);
    CORVANE_ANTISPAM_LOG(Logger::LevelInfo,
                         L"init antispam engine. location type=" << static_cast<std::int32_t>(location));
    // True only during construction. Later reloads leave the library and the three functions in
    // place, so scans can go on using them.
    if (!library_) {
        library_ =
            boost::make_shared<DllHelper::Dll>(Locations::EngineFolder(ComponentType::AntiSpam) / "AntispamThin.dll");
        initialize_.emplace(library_, "BDAntispamSDK_Initialize");
        scanPath_.emplace(library_, "BDAntispamSDK_ScanPath");
        scanBuffer_.emplace(library_, "BDAntispamSDK_ScanBuffer");
    }
    // An unknown location throws here, before the engine is called, so a reload with one leaves
    // the engine as it was.
    const boost::filesystem::path folder = GetDefinitionsPath(location);
    if (!InitInternal(location, folder))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't initialize antispam"));
}

bool DirectorImpl::InitInternal(CorvaneCommon::DefinitionsLocationType::Enum location,
                                const boost::filesystem::path& folder) {
    // The parameters hold a bare pointer into this text, so it has to live until the engine call
    // returns.
    const std::u16string folderText = Utf16(folder);
    _InitParams params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.definitionsPath = folderText.c_str();
    const std::int32_t result = (*initialize_)(&params);
    if (result != 0) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, L"couldn't init antispam engine. definitions path="
                                                     << Text(folder) << L". result: "
                                                     << StringHelper::ToWide(Error::ToString(result)));
        return false;
    }
    CORVANE_ANTISPAM_LOG(Logger::LevelInfo,
                         L"antispam sdk successfully initialized. definitions path=" << Text(folder));
    // Saved only after the engine accepted the folder, so a failed reload does not replace the
    // recorded location.
    Locations::SaveBdEngineDefsLocation(ComponentType::AntiSpam, location);
    return true;
}

boost::filesystem::path DirectorImpl::GetDefinitionsPath(CorvaneCommon::DefinitionsLocationType::Enum location) {
    const Locations::Locations folders = Locations::Get(ComponentType::AntiSpam);
    const auto found = folders.find(location);
    if (found == folders.end()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't find definitions location"));
    return found->second;
}

CorvaneCommon::DefinitionsLocationType::Enum DirectorImpl::LoadDefinitionsLocation() {
    // Only a starting value for the output argument: when loading fails this throws and does not
    // fall back to loc1.
    CorvaneCommon::DefinitionsLocationType::Enum location = CorvaneCommon::DefinitionsLocationType::loc1;
    if (!Locations::LoadDefsUpdaterDefsLocation(ComponentType::AntiSpam, location))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't load definitions location"));
    return location;
}

void DirectorImpl::ReloadDefinitions(CorvaneCommon::DefinitionsLocationType::Enum location) {
    try {
        // Initialises again over the running engine, without uninitialising it in between.
        Init(location);
    } catch (const boost::exception&) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, DiagnosticText());
    }
}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

ScanResult::Enum DirectorImpl::Verdict(std::int32_t flags) {
    // The order of the tests sets the precedence: flags with both spam and phishing give Phishing,
    // and adding malware gives Malware. Flags with none of the three bits give Clean.
    if (flags & BDANTISPAM_FLAG_MALWARE) return ScanResult::Malware;
    if (flags & BDANTISPAM_FLAG_PHISHING) return ScanResult::Phishing;
    if (flags & BDANTISPAM_FLAG_SPAM) return ScanResult::Spam;
    return ScanResult::Clean;
}

ScanResult::Enum DirectorImpl::Scan(const void* buffer, std::uint32_t size) {
    return ScanWith([&](std::int32_t* flags, _ScanParams* params) {
        // The engine may write the size back; the caller's stays as it was.
        std::uint32_t copy = size;
        return (*scanBuffer_)(buffer, &copy, flags, params);
    });
}

ScanResult::Enum DirectorImpl::Scan(const boost::filesystem::path& file) {
    // The call below captures this text by reference, which holds because ScanWith makes the call
    // before it returns.
    const std::u16string fileText = Utf16(file);
    return ScanWith(
        [&](std::int32_t* flags, _ScanParams* params) { return (*scanPath_)(fileText.c_str(), flags, params); });
}

ScanResult::Enum DirectorImpl::ScanWith(const std::function<std::int32_t(std::int32_t*, _ScanParams*)>& call) {
    _ScanParams params;
    // Fields not set below reach the engine as zero.
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.mode = 2;
    try {
        // Declared inside: the block is released on every way out, a failed scan included.
        const ExtrUrlsInfoHolder urls = CreateExtrUrlsInfo();
        // May be null when no block could be had; the scan then goes ahead and only the link
        // details are missing from the log.
        params.urls = urls.get();
        // Starts at zero, so a successful call that writes no flags counts as Clean.
        std::int32_t flags = 0;
        Error::CheckErrors(call(&flags, &params));
        PrintScanResult(params);
        return Verdict(flags);
    } catch (const boost::exception&) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, DiagnosticText());
    }
    // A failed scan returns the same value as a clean message; only the log tells them apart.
    return ScanResult::Clean;
}

DirectorImpl::ExtrUrlsInfoHolder DirectorImpl::CreateExtrUrlsInfo() {
    try {
        const AllocFunction alloc(library_, "BDAntispamSDK_Alloc");
        // Looked up before anything is allocated, so a library without this function cannot leave
        // a block that nothing can release.
        const FreeFunction free(library_, "BDAntispamSDK_Free");
        auto* block = static_cast<_ExtrUrlsInfo*>(alloc(BDANTISPAM_ALLOC_EXTR_URLS_INFO));
        if (!block) return ExtrUrlsInfoHolder();
        block->size = sizeof(_ExtrUrlsInfo);
        // The deleter keeps its own copy of the function and passes the same kind that the block
        // was allocated with.
        return ExtrUrlsInfoHolder(block, [free](_ExtrUrlsInfo* info) { free(info, BDANTISPAM_ALLOC_EXTR_URLS_INFO); });
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    return ExtrUrlsInfoHolder();
}

void DirectorImpl::PrintScanResult(const _ScanParams& params) {
    // Spares every scan the text conversions below when debug logging is off.
    if (!Logger::LoggerHolder::Instance().IsEnabled(Logger::LevelDebug)) return;
    // The length only decides whether the header is logged. Its text ends at the first NUL or at
    // the end of the array, so a full array without a NUL is not read past.
    if (params.addedHeaderLength > 0)
        CORVANE_ANTISPAM_LOG(Logger::LevelDebug,
                             L"AddedHeader = " << StringHelper::ToWide(std::string(
                                 params.addedHeader, ::strnlen(params.addedHeader, sizeof(params.addedHeader)))));
    CORVANE_ANTISPAM_LOG(Logger::LevelDebug, L"ThreatLevel = " << params.threatLevel);
    if (!params.urls) return;
    // A count of 3 with a null array logs no links, and a null entry within the array is logged as
    // empty text.
    for (std::uint32_t i = 0; i < params.urls->count && params.urls->urls; ++i) {
        const char* url = params.urls->urls[i];
        // Credentials and tokens in a link stay out of the log.
        CORVANE_ANTISPAM_LOG(Logger::LevelDebug,
                             L"url[" << i << L"] = " << StringHelper::ToWide(StringHelper::LoggedUrl(url ? url : "")));
    }
}

void DirectorImpl::DeinitAntispamEngine() {
    try {
        // Looked up on use, so the library must still be loaded. An error logged here does not
        // stop the destructor from releasing the rest.
        const UninitializeFunction uninitialize(library_, "BDAntispamSDK_Uninitialize");
        Error::CheckErrors(uninitialize());
    } catch (const boost::exception&) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, DiagnosticText());
    }
}

}  // namespace Detail
}  // namespace CorvaneAntiSpam
