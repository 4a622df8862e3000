#include "DirectorImpl.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "DllHelper/DllObject.h"
#include "Error.h"
#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/LoggedPath.h"
#include "StringHelper/LoggedUrl.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

// The definitions-locations archive logs under this library's name. Defined here, in an object every user of the
// module's code links, so that it takes the place of the archive's weak default.
const wchar_t* CorvaneDefinitionsUpdater::DefinitionsLocations::LogComponent() { return L"CorvaneAntiPhishing"; }

namespace CorvaneAntiPhishing {
namespace Detail {

namespace {

using CorvaneDefinitionsUpdater::ComponentType;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;

std::wstring DiagnosticText() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

std::wstring Text(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

std::u16string Utf16(const boost::filesystem::path& path) { return StringHelper::ToUtf16(Text(path)); }

// A quoted path: in double quotes, an ampersand before every double quote or ampersand inside.
std::wstring Quoted(const boost::filesystem::path& path) {
    std::wstring quoted = L"\"";
    for (const wchar_t c : Text(path)) {
        if (c == L'"' || c == L'&') quoted += L'&';
        quoted += c;
    }
    return quoted + L"\"";
}

}  // namespace

boost::intrusive_ptr<IDirector> DirectorImpl::Create(const boost::intrusive_ptr<IParameters>& parameters) {
    return DllHelper::Create<DirectorImpl>(parameters);
}

DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters) : parameters_(parameters) {
    try {
        const boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> given = parameters_->DefinitionsLocation();
        const CorvaneCommon::DefinitionsLocationType::Enum location = given ? *given : LoadDefinitionsLocation();
        try {
            temporaryFolder_ = std::make_unique<FileSystemHelper::TemporaryFolder>(TemporaryRoot);
        } catch (const std::exception& error) {
            CORVANE_ANTIPHISHING_LOG(Logger::LevelInfo, L"couldn't create online threats temp directory. dir="
                                                            << Quoted(CorvaneCommon::DataFolder() / TemporaryRoot)
                                                            << L". will use default directory. "
                                                            << StringHelper::ToWide(error.what()));
        }
        Init(location);
    } catch (const std::exception&) {
        // The temporary folder goes with the members; nothing else was left running. Any failure leaves as the
        // suite's exception, which the kernel catches and logs, so that none can end the service.
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

DirectorImpl::~DirectorImpl() {
    DeInit();
    scanBuffer_.reset();
    scanPath_.reset();
    uninitialize_.reset();
    initialize_.reset();
    library_.reset();
    parameters_.reset();
}

void DirectorImpl::Init(CorvaneCommon::DefinitionsLocationType::Enum location) {
    std::lock_guard<std::mutex> lock(startMutex_);
    CORVANE_ANTIPHISHING_LOG(Logger::LevelInfo,
                             L"init antiphishing engine. location type=" << static_cast<std::int32_t>(location));
    if (!library_) {
        library_ = boost::make_shared<DllHelper::Dll>(Locations::EngineFolder(ComponentType::AntiPhishing) /
                                                      "onlinethreatssimple.dll");
        initialize_.emplace(library_, "BDOnlineThreats_Initialize");
        uninitialize_.emplace(library_, "BDOnlineThreats_Uninitialize");
        scanPath_.emplace(library_, "BDOnlineThreats_ScanPath");
        scanBuffer_.emplace(library_, "BDOnlineThreats_ScanBuffer");
    }
    const boost::filesystem::path folder = GetDefinitionsPath(location);
    if (!InitInternal(folder, location))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't initialize anti phishing"));
}

bool DirectorImpl::InitInternal(const boost::filesystem::path& folder,
                                CorvaneCommon::DefinitionsLocationType::Enum location) {
    const boost::filesystem::path signatures = folder / "phishing_sig";
    const std::u16string folderText = Utf16(folder);
    const std::u16string signaturesText = Utf16(signatures);
    const std::u16string temporaryText = temporaryFolder_ ? Utf16(temporaryFolder_->Path()) : std::u16string();
    _InitParams params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.definitionsPath = folderText.c_str();
    params.signaturePath = signaturesText.c_str();
    params.temporaryPath = temporaryFolder_ ? temporaryText.c_str() : nullptr;
    const std::int32_t status = (*initialize_)(&params);
    if (status != 0) {
        CORVANE_ANTIPHISHING_LOG(Logger::LevelError, L"couldn't initialize anti phishing sdk. init path="
                                                         << Text(folder) << L". data path=" << Text(signatures)
                                                         << L". error=" << Error::ToString(status));
        return false;
    }
    CORVANE_ANTIPHISHING_LOG(Logger::LevelInfo, L"anti phishing sdk successfully initialized. init path="
                                                    << Text(folder) << L". data path=" << Text(signatures));
    Locations::SaveBdEngineDefsLocation(ComponentType::AntiPhishing, location);
    return true;
}

void DirectorImpl::DeInit() {
    const std::int32_t status = (*uninitialize_)();
    if (status != 0)
        CORVANE_ANTIPHISHING_LOG(Logger::LevelError,
                                 L"couldn't uninitialize anti phishing. error=" << Error::ToString(status));
    // Removed with everything in it, whatever the engine answered.
    temporaryFolder_.reset();
}

boost::filesystem::path DirectorImpl::GetDefinitionsPath(CorvaneCommon::DefinitionsLocationType::Enum location) {
    const Locations::Locations folders = Locations::Get(ComponentType::AntiPhishing);
    const auto found = folders.find(location);
    if (found == folders.end()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't find definitions location"));
    return found->second;
}

CorvaneCommon::DefinitionsLocationType::Enum DirectorImpl::LoadDefinitionsLocation() {
    CorvaneCommon::DefinitionsLocationType::Enum location = CorvaneCommon::DefinitionsLocationType::loc1;
    if (!Locations::LoadDefsUpdaterDefsLocation(ComponentType::AntiPhishing, location))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't load definitions location"));
    return location;
}

void DirectorImpl::ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) {
    try {
        Init(location);
    } catch (const boost::exception&) {
        CORVANE_ANTIPHISHING_LOG(Logger::LevelError, DiagnosticText());
    }
}

std::uint32_t DirectorImpl::Scan(const std::string& content, const std::wstring& url) {
    _ScanResults results;
    std::memset(&results, 0, sizeof(results));
    results.size = sizeof(results);
    const std::u16string urlText = StringHelper::ToUtf16(url);
    // The count is 32 bits wide: a larger body is judged by its first 4 GiB.
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::size_t>(content.size(), std::numeric_limits<std::uint32_t>::max()));
    const std::int32_t status = (*scanBuffer_)(content.data(), count, urlText.c_str(), &results);
    if (status == 0) return results.verdict;
    // Credentials and tokens in the address stay out of the log.
    CORVANE_ANTIPHISHING_LOG(Logger::LevelError,
                             L"couldn't scan buffer. Error = " << status << L" Url=" << StringHelper::LoggedUrl(url));
    return 0;
}

std::uint32_t DirectorImpl::Scan(const boost::filesystem::path& file, const std::wstring& url) {
    _ScanResults results;
    std::memset(&results, 0, sizeof(results));
    results.size = sizeof(results);
    const std::u16string fileText = Utf16(file);
    const std::u16string urlText = StringHelper::ToUtf16(url);
    const std::int32_t status = (*scanPath_)(fileText.c_str(), urlText.c_str(), &results);
    if (status == 0) return results.verdict;
    CORVANE_ANTIPHISHING_LOG(Logger::LevelError, L"couldn't scan file. Error = "
                                                     << status << L" Path=" << StringHelper::LoggedPath(Text(file))
                                                     << L". Url=" << StringHelper::LoggedUrl(url));
    return 0;
}

}  // namespace Detail
}  // namespace CorvaneAntiPhishing
