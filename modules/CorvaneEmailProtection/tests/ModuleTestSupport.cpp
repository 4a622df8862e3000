/*
 * Stands in for the two scanning engines and for a retrieved message, and builds the fixture
 * around the module under test. Each fake engine shares a control object with the test: marks in
 * the message bytes decide what the fakes report, and the fakes record their calls in the control.
 * Create gives both fake directors to the module, Deliver passes a FakeMessage to the callback
 * held in the proxy's state, and the message keeps what was handed back. SetUp has to come first,
 * since it makes the controls, the directors and the library handle that the other helpers use.
 */
#include "ModuleTestSupport.h"

#include "CorvaneEngineFakes/FakeDirector.h"
#include "CorvaneEngineFakes/FakeObjectDetails.h"
#include "CorvaneEngineFakes/FakeScanner.h"
#include "CorvaneEngineFakes/FakeSignals.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/signals2/signal.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace EmailProtectionTests {
namespace {

using namespace CorvaneAntiMalwareEngine;

// A file that cannot be opened gives an empty text, not an error.
std::string ReadPath(const boost::filesystem::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads from offset 0 with pread, so the descriptor's own position neither matters nor moves for
// its owner. A read error ends the loop like the end of the file, with the text gathered so far.
std::string ReadDescriptor(int fd) {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof(buffer), offset);
        if (got <= 0) break;
        text.append(buffer, std::size_t(got));
        offset += got;
    }
    return text;
}

// Each scanner keeps its flag setters in a record of its own, filed under its number; the stop requests of all
// of them are counted together.
class FakeOptions : public CorvaneEngineFakes::RecordingOptions {
  public:
    FakeOptions(std::shared_ptr<FakeEngineControl> control, std::shared_ptr<CorvaneEngineFakes::OptionsRecord> record)
        : RecordingOptions(std::move(record)), control_(std::move(control)) {}
    // Only counts the request: the running scan goes on and still reports its remaining objects.
    void StopScan() override { ++control_->stopRequests; }

  private:
    std::shared_ptr<FakeEngineControl> control_;
};

// Reports one object per mark found in the bytes, then the trailing objects, and gives the worst status.
class FakeScanner : public CorvaneEngineFakes::FakeScanner {
  public:
    // The base is initialised before the members, so it gets copies of control and signals, and
    // only then are both moved into place.
    FakeScanner(std::shared_ptr<FakeEngineControl> control, int number,
                boost::intrusive_ptr<CorvaneEngineFakes::FakeSignals> signals)
        : CorvaneEngineFakes::FakeScanner(DllHelper::Create<FakeOptions>(control, control->OptionsOf(number)), signals,
                                          L"fake-" + std::to_wstring(number)),
          control_(std::move(control)),
          number_(number),
          signals_(std::move(signals)) {}

    bool ScanObject(ObjectType::Enum, const std::wstring& path, std::int32_t, ObjectStatus::Enum& status,
                    ThreatType::Enum&, std::wstring&, std::int32_t, bool) override {
        return Scan(ReadPath(StringHelper::ToNarrow(path)), status);
    }
    bool ScanObjectByHandle(void* handle, const std::wstring&, std::int32_t, ObjectStatus::Enum& status,
                            ThreatType::Enum&, std::wstring&, std::int32_t, bool) override {
        // The handle is no address: its pointer value is the descriptor number itself.
        return Scan(ReadDescriptor(static_cast<int>(reinterpret_cast<std::intptr_t>(handle))), status);
    }
    bool ScanBuffer(ObjectType::Enum, void* buffer, std::uint32_t size, ObjectStatus::Enum& status, ThreatType::Enum&,
                    std::wstring&, bool) override {
        return Scan(std::string(static_cast<const char*>(buffer), size), status);
    }

  private:
    // The three entry points end here once they have the bytes. With the infected and the password
    // mark in the bytes and trailingObjects at 2, progress is raised four times: Infected,
    // PasswordProtected, Clean, Clean.
    bool Scan(const std::string& bytes, ObjectStatus::Enum& status) {
        ++control_->scans;
        {
            std::lock_guard<std::mutex> lock(control_->mutex);
            control_->scanOrder.push_back(number_);
        }
        // Called after the lock is released, so the hook may use OptionsOf or take the mutex
        // itself; a std::mutex locked twice by one thread would hang.
        if (control_->duringScan) control_->duringScan();
        status = ObjectStatus::Clean;
        const std::pair<const char*, ObjectStatus::Enum> marks[] = {{InfectedMark, ObjectStatus::Infected},
                                                                    {SuspiciousMark, ObjectStatus::Suspicious},
                                                                    {FailedMark, ObjectStatus::ScanFailed},
                                                                    {PasswordMark, ObjectStatus::PasswordProtected}};
        // A mark counts once however often it occurs, and the reports follow this table's order,
        // not the order in the bytes.
        for (const auto& mark : marks)
            if (bytes.find(mark.first) != std::string::npos) Report(mark.second);
        for (int i = 0; i < control_->trailingObjects; ++i) Report(ObjectStatus::Clean);
        return true;
    }
    void Report(ObjectStatus::Enum status) {
        CorvaneEngineFakes::ObjectDetailsValues details;
        details.parents = L"message";
        details.inner = L"part";
        details.status = status;
        details.depth = 1;
        // Receives what the handlers answer; the value is dropped, so it does not steer the scan.
        ScanAction::Enum action{};
        signals_->progress(DllHelper::Create<CorvaneEngineFakes::FakeObjectDetails>(std::move(details)), &action);
    }

    std::shared_ptr<FakeEngineControl> control_;
    int number_;
    boost::intrusive_ptr<CorvaneEngineFakes::FakeSignals> signals_;
};

class FakeEngine : public CorvaneEngineFakes::FakeDirector {
  public:
    explicit FakeEngine(std::shared_ptr<FakeEngineControl> control) : control_(std::move(control)) {}
    boost::intrusive_ptr<IScanner> Scanner() override {
        // The number is raised before use, so the first scanner is 1, named "fake-1", with its
        // options filed under 1. Each scanner gets signals of its own, so its handlers hear no
        // other scanner.
        return DllHelper::Create<FakeScanner>(control_, ++control_->scannersMade,
                                              DllHelper::Create<CorvaneEngineFakes::FakeSignals>());
    }

  private:
    std::shared_ptr<FakeEngineControl> control_;
};

// The level's signal is the control's.
class FakeAntiSpamSignals : public CorvaneAntiSpam::ISignals {
  public:
    explicit FakeAntiSpamSignals(std::shared_ptr<FakeAntiSpamControl> control) : control_(std::move(control)) {}
    boost::signals2::connection AggresivityLevelChanged(
        const boost::function<void(CorvaneAntiSpam::ProtectionLevel::Enum)>& handler) override {
        // The signal lives in the control, so a test can also raise it directly and reach the
        // handlers connected here.
        return control_->levelChanged.connect(handler);
    }

  private:
    std::shared_ptr<FakeAntiSpamControl> control_;
};

// Keeps the level in the control and raises its signal, as the engine's options do; a failing store throws and
// raises nothing.
class FakeAntiSpamOptions : public CorvaneAntiSpam::IOptions {
  public:
    explicit FakeAntiSpamOptions(std::shared_ptr<FakeAntiSpamControl> control) : control_(std::move(control)) {}
    // Goes through the setter, so a reset raises the signal too, and throws while levelFails is
    // set.
    void Reset() override { AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::Medium); }
    CorvaneAntiSpam::ProtectionLevel::Enum AggresivityLevel() override {
        return static_cast<CorvaneAntiSpam::ProtectionLevel::Enum>(control_->level.load());
    }
    void AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::Enum level) override {
        if (control_->levelFails) throw std::runtime_error("the anti-spam level could not be stored");
        // Stored before the signal is raised, so a handler that reads the level back gets the new
        // one.
        control_->level = level;
        control_->levelChanged(level);
    }

  private:
    std::shared_ptr<FakeAntiSpamControl> control_;
};

class FakeAntiSpam : public CorvaneAntiSpam::IDirector {
  public:
    explicit FakeAntiSpam(std::shared_ptr<FakeAntiSpamControl> control)
        : control_(std::move(control)),
          signals_(DllHelper::Create<FakeAntiSpamSignals>(control_)),
          options_(DllHelper::Create<FakeAntiSpamOptions>(control_)) {}
    void ReloadDefinitions(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    boost::intrusive_ptr<CorvaneAntiSpam::IOptions> Options() override { return options_; }
    boost::intrusive_ptr<CorvaneAntiSpam::ISignals> Signals() override { return signals_; }
    CorvaneAntiSpam::ScanResult::Enum Scan(const void* buffer, std::uint32_t size) override {
        // A copy, so the record stays valid after the caller's buffer is gone.
        const std::string bytes(static_cast<const char*>(buffer), size);
        {
            std::lock_guard<std::mutex> lock(control_->mutex);
            control_->buffers.push_back(bytes);
        }
        return Judge(bytes);
    }
    CorvaneAntiSpam::ScanResult::Enum Scan(const boost::filesystem::path& file) override {
        // Read during the call, so the test can still compare the content once the file has been
        // deleted.
        const std::string bytes = ReadPath(file);
        {
            std::lock_guard<std::mutex> lock(control_->mutex);
            control_->files.push_back(bytes);
            control_->paths.push_back(file);
        }
        return Judge(bytes);
    }

  private:
    CorvaneAntiSpam::ScanResult::Enum Judge(const std::string& bytes) {
        // Both overloads file their record before this count rises, so a thread that sees the new
        // count finds the bytes in the list.
        ++control_->scans;
        return bytes.find(SpamMark) != std::string::npos ? CorvaneAntiSpam::ScanResult::Spam
                                                         : CorvaneAntiSpam::ScanResult::Clean;
    }
    // Has to stay declared ahead of the two members below, which are built from it in declaration
    // order.
    std::shared_ptr<FakeAntiSpamControl> control_;
    const boost::intrusive_ptr<FakeAntiSpamSignals> signals_;
    const boost::intrusive_ptr<FakeAntiSpamOptions> options_;
};

}  // namespace

// A test may ask before the scanner exists: OptionsOf(1) ahead of the first Scanner() call makes
// the record which that scanner will then share. The lock covers the map only, not later use of
// the record.
std::shared_ptr<CorvaneEngineFakes::OptionsRecord> FakeEngineControl::OptionsOf(int scanner) {
    std::lock_guard<std::mutex> lock(mutex);
    auto& record = options[scanner];
    if (!record) record = std::make_shared<CorvaneEngineFakes::OptionsRecord>();
    return record;
}

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeFakeEngine(
    const std::shared_ptr<FakeEngineControl>& control) {
    return DllHelper::Create<FakeEngine>(control);
}

boost::intrusive_ptr<CorvaneAntiSpam::IDirector> MakeFakeAntiSpam(const std::shared_ptr<FakeAntiSpamControl>& control) {
    return DllHelper::Create<FakeAntiSpam>(control);
}

FakeMessage FakeMessage::Buffer(const std::string& text) {
    // The data pointer stays null because the message is returned by value, and a moved or copied
    // string may keep its characters elsewhere. GetBody fills it in from the final object.
    FakeMessage message(BdpMessageBody::Buffer, nullptr, text.size());
    message.text = text;
    return message;
}

FakeMessage::FakeMessage(std::uint32_t type, void* data, std::uint64_t size) {
    body_.type = type;
    body_.data = data;
    body_.size = size;
}

_BdpStatus FakeMessage::GetBody(BdpMessageBody* body) {
    ++getCalls;
    *body = body_;
    // Points into text, so it holds only until text changes or the message goes. The size remains
    // the one given at construction, even if text is replaced later.
    if (body_.type == BdpMessageBody::Buffer && !body_.data) body->data = const_cast<char*>(text.data());
    return getStatus;
}

// Any type but Buffer is taken as a file body whose data is a UTF-16 path ended by a null. A
// failing setFileStatus returns before anything but the call count is recorded.
_BdpStatus FakeMessage::SetBody(const BdpMessageBody* body) {
    ++setCalls;
    if (body->type == BdpMessageBody::Buffer) {
        handedBack.assign(static_cast<const char*>(body->data), static_cast<std::size_t>(body->size));
        // An empty path tells the test that the last body accepted was a buffer.
        handedBackPath.clear();
        return setStatus;
    }
    if (setFileStatus != BDP_SUCCESS) return setFileStatus;
    handedBackPath = StringHelper::ToNarrow(StringHelper::FromUtf16(static_cast<const char16_t*>(body->data)));
    handedBack = ReadPath(handedBackPath);
    struct stat status {};
    // The mask drops the file type and keeps the permission bits: a regular file's 0100600 becomes
    // 0600.
    if (::stat(handedBackPath.c_str(), &status) == 0) handedBackMode = status.st_mode & 07777;
    return setStatus;
}

void ModuleTest::SetUp() {
    logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger_);
    boost::system::error_code ignored;
    // Options stored by an earlier test would otherwise reach this one. The error code overload
    // keeps a failed removal from throwing.
    boost::filesystem::remove(DatabasePath(), ignored);
    engine_ = std::make_shared<FakeEngineControl>();
    antiSpam_ = std::make_shared<FakeAntiSpamControl>();
    engineDirector_ = MakeFakeEngine(engine_);
    antiSpamDirector_ = MakeFakeAntiSpam(antiSpam_);
    proxyLibrary_ = boost::make_shared<DllHelper::Dll>("bdpop3p.dll");
    // The state belongs to the library, which may stay loaded from one test to the next, so it is
    // put back to its defaults. This needs proxyLibrary_, set just above.
    Proxy() = FakePop3ProxyState();
}

void ModuleTest::TearDown() {
    // Released while the holder still has a logger, so lines logged during its destruction have
    // somewhere to go.
    director_.reset();
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

boost::filesystem::path ModuleTest::DatabasePath() const {
    return CorvaneCommon::DataFolder() / "Options" / "EmailProtection.db";
}

// Only an ExceptionHelper::Exception becomes a failure text and a null result; other exceptions
// reach the test. The fixture keeps a reference as well, so the director lives until TearDown even
// if the caller drops the result.
boost::intrusive_ptr<CorvaneEmailProtection::IDirector> ModuleTest::Create(std::string* failure) {
    const auto parameters = DllHelper::Create<CorvaneEmailProtection::Detail::ParametersImpl>();
    parameters->Logger(logger_);
    parameters->AntiSpam(antiSpamDirector_);
    parameters->AntiMalwareEngine(engineDirector_);
    try {
        director_ = CorvaneEmailProtection::Detail::DirectorImpl::Create(parameters);
    } catch (const ExceptionHelper::Exception& e) {
        if (failure) *failure = e.what();
        // After a failed second call the director of the first would still be here, and the caller
        // would get it back as if it were new.
        director_.reset();
    }
    return director_;
}

// Needs a successful Create first: the pointer is dereferenced and the cast is not checked.
CorvaneEmailProtection::Detail::DirectorImpl& ModuleTest::Impl() {
    return static_cast<CorvaneEmailProtection::Detail::DirectorImpl&>(*director_);
}

FakePop3ProxyState& ModuleTest::Proxy() {
    const DllHelper::Detail::DllFunction<FakePop3ProxyStateFunction, 1> state(proxyLibrary_, "FakePop3ProxyStateOf");
    return *state();
}

// Without registered callbacks the test fails but runs on, with 0 as the answer.
std::uint32_t ModuleTest::Deliver(FakeMessage& message) {
    EXPECT_TRUE(Proxy().callbacks);
    return Proxy().callbacks ? static_cast<std::uint32_t>(Proxy().callbacks->ScanMessage(&message)) : 0u;
}

bool ModuleTest::LogContains(const std::string& text) const {
    const std::wstring wide = StringHelper::ToWide(text);
    // The text may match the message, which is wide, or the function name, which is narrow; hence
    // the two forms.
    for (const auto& line : logger_->Lines())
        if (line.message.find(wide) != std::wstring::npos || line.function.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace EmailProtectionTests
