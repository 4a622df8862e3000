/*
 * Puts a mail interception library between the mail server and the mail program and decides what
 * becomes of a message it hands over. The constructor opens the database, builds the signals,
 * options and safe list on it, and starts the library with a callback that ends in OnScanMessage.
 * From there ScanAndMark runs the malware scan, then the safe list check and the spam scan, and
 * either leaves the message alone, hands back a marked copy through a temporary file, or passes it
 * to Block. Callbacks may arrive while the object is still being built, so the state they share is
 * an atomic switch, an atomic list pointer and a scanner pool under a mutex. Teardown runs the
 * other way: the library is stopped first, and what its callbacks use goes afterwards.
 */
#include "DirectorImpl.h"

#include "DescriptorOutput.h"
#include "DllHelper/DllObject.h"
#include "Error.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/File.h"
#include "Log.h"
#include "MessageFactory.h"
#include "MessageLimits.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/SystemHelper/SafeModeGuard.h"
#include "RawMessage.h"
#include "StringHelper/StringHelper.h"
#include "VerdictMarking.h"
#include "WhiteListImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/shared_connection_block.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace CorvaneEmailProtection {
namespace Detail {

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;

std::string DirectorFunction(const char* operation) {
    return std::string("CorvaneEmailProtection::Detail::DirectorImpl::") + operation;
}

// Call it inside a catch handler: the text comes from the exception being handled at that moment.
std::wstring DirectorDiagnostic() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

// A body's descriptor, file path or buffer, as the proxy hands them over.
int DescriptorOf(const BdpMessageBody& body) { return static_cast<int>(reinterpret_cast<std::intptr_t>(body.data)); }

// A File body carries its path as UTF-16, and no length is passed on, so the text has to end in a
// null character. HandBack builds its File bodies in the same form.
std::wstring PathOf(const BdpMessageBody& body) {
    return StringHelper::FromUtf16(static_cast<const char16_t*>(body.data));
}

// A suspicious object weighs as much as an infected one: either makes the whole message malware.
bool IsDetection(ObjectStatus::Enum status) {
    return status == ObjectStatus::Infected || status == ObjectStatus::Suspicious;
}

// The engine stopped short of the whole object: nothing may call such a message clean.
bool IsIncomplete(ObjectStatus::Enum status) {
    return status == ObjectStatus::ScanFailed || status == ObjectStatus::PasswordProtected;
}

}  // namespace

boost::intrusive_ptr<IDirector> DirectorImpl::Create(const boost::intrusive_ptr<IParameters>& parameters) {
    return DllHelper::Create<DirectorImpl>(parameters);
}

// The order of the steps matters: the session exists before the options and the list that hold
// weak references to it, and the scan callback is connected before the library starts.
DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters) : parameters_(parameters) {
    try {
        SystemHelper::SafeModeGuard guard("CorvaneEmailProtection can't be loaded in safe mode.");
        // Comes before the other steps because they dereference both engines without testing them
        // again.
        ValidateParameters();
        CreateSession();
        signals_ = DllHelper::Create<SignalsImpl>(parameters_->AntiSpam()->Signals());
        options_ = DllHelper::Create<OptionsImpl>(signals_, boost::weak_ptr<sqlitepp::session>(session_));
        // The switch is cached here and then follows the Enabled signal, so a message callback
        // reads an atomic flag instead of asking the options. Whatever changes the stored switch
        // must raise that signal, or the callback goes on with the old value.
        emailProtectionEnabled_ = options_->EmailProtectionEnabled();
        signals_->Enabled([this](bool enabled) { emailProtectionEnabled_.exchange(enabled); });

        scanner_ = parameters_->AntiMalwareEngine()->Scanner();
        const auto options = scanner_->Options();
        options->ScanPacked(true);
        options->ScanArchives(true);
        options->ScanEmail(true);
        options->DeepScan(false);
        options->FollowLinks(false);
        options->ScanProc(false);
        options->ScanCookies(false);
        options->ScanReg(false);
        options->SmartScan(true);
        options->ReportCleanArchiveMembers(false);
        options->CbkFileOnlyStatus(true);
        options->ReportFlagRegistry(true);

        tempFiles_ = std::make_unique<TempFiles>();
        // Connected before InitInterceptor, since messages can come in as soon as the library
        // runs. The slot holds a bare this, which is why the library has to be stopped before this
        // object goes.
        callbacks_.scan.connect(
            [this](BdpIMessage* message, _BdpScanResult* result) { *result = OnScanMessage(message); });
        InitInterceptor();

        whiteListHolder_ =
            DllHelper::Create<WhiteListImpl>(boost::weak_ptr<sqlitepp::session>(session_), signals_, options_);
        // Published last, with a release store that pairs with the acquire load in InExclutions: a
        // callback thread sees either null or a fully built list. Messages that arrive before this
        // point are handled as if their sender were not listed.
        whiteList_.store(whiteListHolder_.get(), std::memory_order_release);
    } catch (const boost::exception&) {
        // A constructor that throws never gets its destructor run, so a library already started
        // has to be stopped here, while the members its callbacks use still exist. The caller
        // receives an ExceptionHelper::Exception carrying the diagnostic text of the first
        // failure.
        const std::string text = boost::current_exception_diagnostic_information();
        // The library must not be unloaded while it may still call back.
        if (interceptorStarted_) DeInit();
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(text));
    } catch (...) {
        if (interceptorStarted_) DeInit();
        throw;
    }
}

// DeInit comes first so that the library is told to stop before the slot, the list, the pool and
// the temporary files are taken from under it. The library handle is released well after that,
// because DeInit still looks up its cleanup function through it.
DirectorImpl::~DirectorImpl() {
    DeInit();
    callbacks_.scan.disconnect_all_slots();
    // Clients may keep the list longer than the director keeps the session.
    if (whiteListHolder_) whiteListHolder_->DetachSession();
    // Follows DetachSession, so a list that a client still holds has let go of the session before
    // the director drops its own reference.
    session_.reset();
    // The raw pointer is cleared before the holder that owns the list lets go, so it never points
    // at a list that may be gone.
    whiteList_.store(nullptr);
    whiteListHolder_.reset();
    {
        boost::lock_guard<boost::recursive_mutex> lock(poolMutex_);
        pool_.clear();
    }
    options_.reset();
    signals_.reset();
    scanner_.reset();
    library_.reset();
    tempFiles_.reset();
    parameters_.reset();
}

void DirectorImpl::ValidateParameters() {
    if (!parameters_->AntiMalwareEngine()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Antimalware unavailable"));
    if (!parameters_->AntiSpam()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Antispam unavailable"));
}

// A failure derived from std::exception is logged and leaves session_ empty instead of stopping
// the module. The options and the list then receive a weak pointer that cannot be locked and have
// to manage without a database.
void DirectorImpl::CreateSession() {
    try {
        const boost::filesystem::path path = CorvaneCommon::DataFolder() / "Options" / "EmailProtection.db";
        boost::system::error_code error;
        if (!boost::filesystem::is_directory(path.parent_path(), error))
            boost::filesystem::create_directories(path.parent_path(), error);
        // Safe senders and their notes: the service's user alone reads them.
        const auto session = boost::make_shared<sqlitepp::session>();
        session->open_private(path.string());
        // An administrator's change is stored on a data disk others filled.
        session->hold_room(CorvaneCommon::StoreRoomOn(path.parent_path()));
        // Assigned only once the database is open and its room is held, so session_ is either
        // ready for use or empty.
        session_ = session;
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("CreateSession"), Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
        session_.reset();
    }
}

void DirectorImpl::InitInterceptor() {
    // From the program's own folder only (DllHelper never searches the loader's path).
    library_ = boost::make_shared<DllHelper::Dll>("bdpop3p.dll");
    // 110 is the standard POP3 port.
    std::uint16_t ports[] = {110};
    // Passed by address: it carries the required interface version in, and the comparison further
    // down reads back what the library left in it. A difference is logged as a warning and does
    // not stop the start.
    std::uint32_t version = BdpInterfaceVersion;
    const DllHelper::Detail::DllFunction<BdpProxyInitFunction, 1> init(library_, "BDP_PROXY_INIT_CPP");
    const _BdpStatus status = init(&callbacks_, &version, ports, 1);
    if (status != BDP_SUCCESS) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("InitInterceptor"), Logger::LevelError,
                                     L"Couldn't initialize pop3 interceptor");
        Error::CheckError(status);
    }
    // Set right after the start succeeded and before the option call, which can still throw: the
    // constructor's handlers look at this flag to decide whether the library must be stopped
    // again. When the start itself fails the flag stays false and no cleanup is called.
    interceptorStarted_ = true;
    if (version != BdpInterfaceVersion)
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("InitInterceptor"), Logger::LevelWarning,
                                     L"Different SDK interfaces. Pop3 proxy version is "
                                         << version << L" , and required is " << BdpInterfaceVersion);
    const DllHelper::Detail::DllFunction<BdpProxySetOptionFunction, 1> setOption(library_, "BDP_PROXY_SET_OPTION");
    const std::uint32_t parseCrlf = 1;
    Error::CheckError(setOption("PARSE CRLF", &parseCrlf));
}

// Called from the destructor and from the constructor's handlers, so a boost exception is logged
// here and not passed on. The flag is cleared whether or not the cleanup call worked.
void DirectorImpl::DeInit() {
    try {
        const DllHelper::Detail::DllFunction<BdpProxyCleanupFunction, 1> cleanup(library_, "BDP_PROXY_CLEANUP_CPP");
        cleanup();
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("DeInit"), Logger::LevelError, DirectorDiagnostic());
    }
    interceptorStarted_ = false;
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

boost::intrusive_ptr<IWhiteList> DirectorImpl::WhiteList() { return whiteListHolder_; }

boost::intrusive_ptr<CorvaneAntiSpam::IDirector> DirectorImpl::AntiSpam() { return parameters_->AntiSpam(); }

// Asks the options for the stored switch, not the cached flag that the message callback reads.
bool DirectorImpl::Enabled() { return options_->EmailProtectionEnabled(); }

// The cached flag is not touched here: the options store the value and raise Enabled, and the
// handler connected in the constructor updates the flag. If storing fails, both keep the old
// value.
void DirectorImpl::Enable(bool enable) { options_->EmailProtectionEnable(enable); }

// The level lives in the anti-spam engine alone. No copy is kept here, so a change made directly
// at the engine is seen by the next call.
CorvaneAntiSpam::ProtectionLevel::Enum DirectorImpl::AggresivityLevel() {
    return parameters_->AntiSpam()->Options()->AggresivityLevel();
}

void DirectorImpl::AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::Enum level) {
    parameters_->AntiSpam()->Options()->AggresivityLevel(level);
}

// Counts the idle scanners. One that a running scan has taken is out of the pool until PushScanner
// returns it.
std::size_t DirectorImpl::PooledScanners() {
    boost::lock_guard<boost::recursive_mutex> lock(poolMutex_);
    return pool_.size();
}

// Entry point of the library's callback. The switch is read once, so a change made during a scan
// takes effect with the next message. A boost or standard exception that leaves ScanAndMark is
// logged and the message is delivered; Block deals with such exceptions itself, so its decision to
// withhold a message is not lost here.
_BdpScanResult DirectorImpl::OnScanMessage(BdpIMessage* message) {
    const bool enabled = emailProtectionEnabled_.load();
    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("OnScanMessage"), Logger::LevelDebug,
                                 L"OnScanMessage. email_protection_enabled_=" << (enabled ? 1 : 0));
    if (!enabled) return BDP_SCAN_RESULT_DELIVER;
    try {
        return ScanAndMark(message);
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("OnScanMessage"), Logger::LevelError, DirectorDiagnostic());
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("OnScanMessage"), Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
    }
    return BDP_SCAN_RESULT_DELIVER;
}

// Works in order of weight: a malware verdict overrides the safe list and the spam verdict, an
// incomplete malware scan ends the work without a mark, and a listed sender skips the spam scan.
// The message model is needed only for marking, so it is built after the scans.
_BdpScanResult DirectorImpl::ScanAndMark(BdpIMessage* message) {
    const char* const function = "OnScanMessage";
    BdpMessageBody body{};
    Error::CheckError(message->GetBody(&body));
    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelDebug, L"Body type = " << body.type);
    if (body.type != BdpMessageBody::File && body.type != BdpMessageBody::Handle &&
        body.type != BdpMessageBody::Buffer) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError,
                                     L"Couldn't open original message.");
        return BDP_SCAN_RESULT_DELIVER;
    }

    // The raw bytes first: whatever the sender wrote in its header, and whether or not the model can take the
    // message, it is scanned for malware.
    const MalwareScan malware = ScanForMalware(body);
    // Stays empty when the header cannot be read. The scan goes on regardless, and the sender
    // lookup and the blocking message then work from an empty header.
    std::string header;
    try {
        header = RawMessage::ReadHeader(body);
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError, DirectorDiagnostic());
    }

    // Starts as malware and is replaced only after a complete scan found nothing, so the path that
    // skips the block below keeps the strictest verdict.
    std::int32_t verdict = Verdict::Malware;
    if (malware != MalwareScan::Malware) {
        if (malware == MalwareScan::Incomplete) {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo,
                                         L"The message couldn't be scanned fully; it passes unmarked.");
            return BDP_SCAN_RESULT_DELIVER;
        }
        // The From field is the sender's own word, so the safe list lifts only the spam verdict; the malware scan
        // above has run regardless. The address stays out of the log.
        if (InExclutions(RawMessage::SenderAddress(header))) {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo,
                                         L"Sender on the safe list: no spam filtering; the message passes unmarked.");
            return BDP_SCAN_RESULT_DELIVER;
        }
        verdict = ScanEmail(body);
    }

    boost::shared_ptr<IMessage> model;
    bool tooDeep = false;
    try {
        model = MessageFactory::CreateMessage(&body);
    } catch (const MessageLimits::NestingTooDeep&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo, DirectorDiagnostic());
        tooDeep = true;
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo, DirectorDiagnostic());
    }
    // Has to stand before the test for a missing model: Block can do without one, while the branch
    // below delivers the message unchanged.
    if (verdict == Verdict::Malware) return Block(message, header, model, body.size);
    if (!model) {
        // The engines stop at the same depth, so past it a clean or spam verdict covers only part of the message.
        if (tooDeep) {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo,
                                         L"The message couldn't be scanned fully; it passes unmarked.");
            return BDP_SCAN_RESULT_DELIVER;
        }
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo,
                                     L"Couldn't open original message; it passes unchanged. Verdict = "
                                         << Verdict::Name(verdict, L"Unknown"));
        return BDP_SCAN_RESULT_DELIVER;
    }
    // When no mark was put in there is nothing to hand back, and the proxy keeps the body it
    // already has.
    if (!VerdictMarking::InjectScanResultToEmail(model, verdict)) return BDP_SCAN_RESULT_DELIVER;
    // The marked copy is about as large as the message.
    HandBack(message, body.size, [&](int out, const boost::filesystem::path& path) { model->WriteTo(out, path); });
    return BDP_SCAN_RESULT_DELIVER;
}

// Tries three outcomes in turn: the marked message, or the blocking message if there is no model,
// through a temporary file; then the blocking message straight from memory; then withholding. Each
// step is reached only when the one before failed, so a full disk, for instance, still leaves the
// second one open.
_BdpScanResult DirectorImpl::Block(BdpIMessage* message, const std::string& header,
                                   const boost::shared_ptr<IMessage>& model, std::uint64_t size) {
    const char* const function = "OnScanMessage";
    // Built on demand, since the usual path with a model never needs it. It runs inside the try
    // blocks, so a failure while composing the text leads to the next outcome.
    const auto replacement = [&] {
        return RawMessage::Replacement(
            header, StringHelper::ToNarrow(VerdictMarking::GetScanResultString(Verdict::Malware)),
            VerdictMarking::BlockingText(), MessageLimits::MaximumFieldBytes);
    };
    try {
        if (model) {
            VerdictMarking::InjectScanResultToEmail(model, Verdict::Malware);
            // The marked copy is about as large as the message.
            HandBack(message, size, [&](int out, const boost::filesystem::path& path) { model->WriteTo(out, path); });
        } else {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelInfo,
                                         L"Couldn't open original message; it is replaced by the blocking message.");
            const std::string text = replacement();
            HandBack(message, text.size(), [&](int out, const boost::filesystem::path& path) {
                DescriptorOutput::WriteAll(out, text.data(), text.size(), path);
            });
        }
        return BDP_SCAN_RESULT_DELIVER;
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError, DirectorDiagnostic());
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError, StringHelper::ToWide(e.what()));
    }
    // Marking or handing back failed: the original must not go out as it came. The blocking message needs no file.
    try {
        const std::string text = replacement();
        BdpMessageBody body{};
        body.type = BdpMessageBody::Buffer;
        body.size = text.size();
        // The body only points into text, which therefore has to live until SetBody has returned.
        // The cast merely fits the pointer to the field's type.
        body.data = const_cast<char*>(text.data());
        // Compared rather than passed to CheckError: a refusal has to fall through to withholding
        // the message.
        if (message->SetBody(&body) == BDP_SUCCESS) {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelWarning,
                                         L"The marked message couldn't be handed back; the blocking message replaces it.");
            return BDP_SCAN_RESULT_DELIVER;
        }
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError, StringHelper::ToWide(e.what()));
    }
    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError,
                                 L"The infected message couldn't be replaced; it is withheld from the mail program.");
    // The one place in this code that keeps a message from the mail program.
    return BDP_SCAN_RESULT_WITHHOLD;
}

// Hands the proxy a new body by way of a temporary file that write fills. bytes is the expected
// size, used when the file's place is chosen. If write or SetBody throws, the remover still
// deletes the file, and the caller decides what happens to the message.
void DirectorImpl::HandBack(BdpIMessage* message, std::uint64_t bytes,
                            const std::function<void(int, const boost::filesystem::path&)>& write) {
    const boost::filesystem::path path = tempFiles_->TempFilePath("eml", bytes);
    // Made here, exclusively and private, and filled through this descriptor: opening the name again to truncate
    // it would have the file system write the data out at its close, and the removal below wait for that.
    FileSystemHelper::Descriptor out = TempFiles::Create(path);
    const TempFiles::Remover remover(path);
    write(out.Get(), path);
    // Lets go of the descriptor before the proxy is given the name, so the proxy opens a finished
    // file.
    out = FileSystemHelper::Descriptor();
    // A named variable because body.data points into it: a temporary would be gone before SetBody
    // reads the path.
    const std::u16string text = StringHelper::ToUtf16(path.wstring());
    BdpMessageBody body{};
    body.type = BdpMessageBody::File;
    body.data = const_cast<char16_t*>(text.c_str());
    // The proxy has its own copy once SetBody returns, so the file goes with the remover.
    Error::CheckError(message->SetBody(&body));
}

// Runs on the library's thread. The raw pointer stays valid there because the holder keeps the
// list until the destructor has stopped the library. Without a list the answer is false, so the
// message gets its spam scan.
bool DirectorImpl::InExclutions(const std::string& sender) {
    IWhiteList* const list = whiteList_.load(std::memory_order_acquire);
    if (!list) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("InExclutions"), Logger::LevelError, L"WhiteList unavailable");
        return false;
    }
    const auto element = list->CreateElement();
    element->Email(StringHelper::ToWide(sender));
    return list->Exists(element);
}

// Gathers two flags from the progress reports and the final status, and detection outranks
// incompleteness. In an archive with a password-protected member followed by an infected one, the
// first sets incomplete, the second sets detected, and the result is Malware.
DirectorImpl::MalwareScan DirectorImpl::ScanForMalware(const BdpMessageBody& body) {
    const char* const function = "ScanForMalware";
    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelDebug,
                                 L"Before scan for malware. Body type = " << body.type);
    const auto scanner = PopScanner();
    // Without a scanner nothing was looked at, so the result must not be Clean. There is also
    // nothing to put back into the pool.
    if (!scanner) return MalwareScan::Incomplete;
    bool detected = false;
    bool incomplete = false;
    {
        // The handler refers to local variables of this call, so the connection is confined to
        // this block and cut before the scanner goes back to the pool. Otherwise the next
        // message's scan would call into variables that no longer exist.
        const boost::signals2::scoped_connection connection =
            scanner->Signals()->ScanProgress([&](boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                                 CorvaneAntiMalwareEngine::ScanAction::Enum*) {
                // The stop is requested at the first report after the detection, not at the
                // detection itself. That report's own status is not looked at, as the verdict is
                // already settled.
                if (detected) {
                    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelDebug, L"Stopping scan");
                    try {
                        scanner->Options()->StopScan();
                    } catch (const std::exception& e) {
                        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelDebug,
                                                     StringHelper::ToWide(e.what()));
                    }
                    return;
                }
                const ObjectStatus::Enum status = details->ObjectStatus();
                if (IsDetection(status)) {
                    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelDebug,
                                                 L"Found malware " << details->ParentContainers() << L" | "
                                                                   << details->InnerObject() << L". Status = "
                                                                   << ObjectStatus::ToString(status));
                    detected = true;
                } else if (IsIncomplete(status)) {
                    incomplete = true;
                }
            });
        ObjectStatus::Enum status = ObjectStatus::Clean;
        CorvaneAntiMalwareEngine::ThreatType::Enum threatType{};
        std::wstring threatName;
        try {
            switch (body.type) {
                case BdpMessageBody::File:
                    scanner->ScanObject(CorvaneAntiMalwareEngine::ObjectType::File, PathOf(body), 0, status, threatType,
                                        threatName, static_cast<std::int32_t>(::getpid()), true);
                    break;
                case BdpMessageBody::Handle:
                    scanner->ScanObjectByHandle(body.data, std::wstring(), 0, status, threatType, threatName,
                                                static_cast<std::int32_t>(::getpid()), true);
                    break;
                default:
                    // The engine takes a 32-bit length. A body of 4294967296 bytes would be cast
                    // to 0 and scanned as empty, so anything above 4294967295 counts as incomplete
                    // instead.
                    if (body.size > UINT32_MAX) {
                        incomplete = true;
                        break;
                    }
                    scanner->ScanBuffer(CorvaneAntiMalwareEngine::ObjectType::File, body.data,
                                        static_cast<std::uint32_t>(body.size), status, threatType, threatName, true);
                    break;
            }
            // The final status is weighed as well as the reports, so a result that came without a
            // progress report still counts.
            if (IsDetection(status)) detected = true;
            if (IsIncomplete(status)) incomplete = true;
        } catch (const boost::exception&) {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError, DirectorDiagnostic());
            incomplete = true;
        } catch (const std::exception& e) {
            CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelError,
                                         StringHelper::ToWide(e.what()));
            incomplete = true;
        }
    }
    PushScanner(scanner);
    const MalwareScan result = detected     ? MalwareScan::Malware
                               : incomplete ? MalwareScan::Incomplete
                                            : MalwareScan::Clean;
    CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction(function), Logger::LevelDebug,
                                 L"Malware scan result = " << (result == MalwareScan::Malware      ? L"Malware"
                                                               : result == MalwareScan::Incomplete ? L"Incomplete"
                                                                                                   : L"Clean"));
    return result;
}

// Takes the scanner that has been idle longest, or makes one when the pool is empty. The pool thus
// grows to the largest number of scans that ran at once: three messages in parallel leave three
// scanners behind. The result is empty when the engine cannot supply one, so callers have to test
// it.
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> DirectorImpl::PopScanner() {
    boost::lock_guard<boost::recursive_mutex> lock(poolMutex_);
    if (!pool_.empty()) {
        const auto scanner = pool_.front();
        pool_.pop_front();
        return scanner;
    }
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> scanner;
    try {
        scanner = parameters_->AntiMalwareEngine()->Scanner();
        // Set once, when the scanner is made: one from the pool comes back with the options it
        // had. A caller that changed an option would change it for later messages too.
        const auto options = scanner->Options();
        options->ScanArchives(true);
        options->ScanEmail(true);
        options->DeepScan(false);
        options->FollowLinks(false);
        options->ScanProc(false);
        options->ScanCookies(false);
        options->ScanReg(false);
        options->SmartScan(true);
        options->ReportCleanArchiveMembers(true);
        options->CbkFileOnlyStatus(true);
        options->ReportFlagRegistry(true);
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("PopScanner"), Logger::LevelError, DirectorDiagnostic());
    }
    return scanner;
}

// Expects a scanner that is not empty and has no handler of the caller left on it. An empty one
// would be handed out by a later PopScanner and make that scan incomplete.
void DirectorImpl::PushScanner(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& scanner) {
    boost::lock_guard<boost::recursive_mutex> lock(poolMutex_);
    pool_.push_back(scanner);
}

// Picks the engine's call by the kind of body: a path is scanned where it lies, a descriptor is
// first copied to a file, and a buffer is passed from memory. A boost exception is logged and the
// verdict falls back to Clean, so a failed spam scan does not mark the message as spam.
std::int32_t DirectorImpl::ScanEmail(const BdpMessageBody& body) {
    try {
        const auto antiSpam = parameters_->AntiSpam();
        switch (body.type) {
            case BdpMessageBody::File:
                return antiSpam->Scan(boost::filesystem::path(PathOf(body)));
            case BdpMessageBody::Handle:
                return ScanFile(DescriptorOf(body));
            default:
                return ScanBuffer(body.data, body.size);
        }
    } catch (const boost::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("ScanEmail"), Logger::LevelError, DirectorDiagnostic());
    }
    return Verdict::Clean;
}

// The engine is given a path or a buffer, so a descriptor's content is copied to a temporary file.
// With 2500 bytes the loop copies 1024, 1024 and 452; with 0 it is skipped and an empty file is
// scanned. The remover stands outside the inner block, so the copy lasts until Scan has returned.
std::int32_t DirectorImpl::ScanFile(int fd) {
    // The whole message from its start, without moving the proxy's position.
    std::int64_t remaining = FileSystemHelper::File::GetSize(fd);
    const boost::filesystem::path path = tempFiles_->TempFilePath("eml", static_cast<std::uint64_t>(remaining));
    const TempFiles::Remover remover(path);
    {
        FileSystemHelper::Descriptor copy = TempFiles::Create(path);
        std::vector<char> buffer(1024);
        off_t offset = 0;
        while (remaining > 0) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(remaining, 1024));
            const ssize_t got = ::pread(fd, buffer.data(), count, offset);
            // A short read counts as a failure too, reported as EIO because errno is not set for
            // it. A source that shrinks during the copy thus ends in an exception rather than in a
            // verdict on part of the message.
            if (got != static_cast<ssize_t>(count))
                BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't read source file.", got < 0 ? errno : EIO));
            if (::write(copy.Get(), buffer.data(), count) != static_cast<ssize_t>(count))
                BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't write file.", errno ? errno : EIO));
            offset += static_cast<off_t>(count);
            remaining -= static_cast<std::int64_t>(count);
        }
        // Closed before the anti-spam engine opens the copy by its path.
    }
    return parameters_->AntiSpam()->Scan(path);
}

// Gives the engine a buffer that ends in a null character, counted in the size. The three bytes
// abc are copied and passed as four; a buffer that already ends in a null goes through without a
// copy.
std::int32_t DirectorImpl::ScanBuffer(const void* buffer, std::uint64_t size) {
    const char* bytes = static_cast<const char*>(buffer);
    // Leaves room for the added terminator: the largest size let through, 4294967294, becomes
    // 4294967295 and still fits in 32 bits.
    if (size >= UINT32_MAX) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Message too large for the spam scan"));
    // Size 0 is tested first, as there is no last byte to read then. The copy made for it holds
    // just the terminator and is passed with size 1.
    if (size == 0 || bytes[size - 1] != '\0') {
        CORVANE_EMAIL_PROTECTION_LOG(DirectorFunction("ScanBuffer"), Logger::LevelDebug,
                                     L"Buffer isn't null terminated");
        std::vector<char> copy;
        copy.reserve(size + 1);
        copy.assign(bytes, bytes + size);
        copy.push_back('\0');
        return parameters_->AntiSpam()->Scan(copy.data(), static_cast<std::uint32_t>(copy.size()));
    }
    return parameters_->AntiSpam()->Scan(buffer, static_cast<std::uint32_t>(size));
}

}  // namespace Detail
}  // namespace CorvaneEmailProtection
