#include "FakeEngine.h"

#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"

#include <stdexcept>

namespace WebProtectionTests {
namespace {

using namespace CorvaneAntiMalwareEngine;

class FakeOptions : public IOptions {
  public:
    explicit FakeOptions(std::shared_ptr<FakeEngineControl> control) : control_(std::move(control)) {}

#define FAKE_FLAG(Name)                         \
    bool Name() override { return Get(#Name); } \
    void Name(bool value) override { Put(#Name, value); }
    FAKE_FLAG(ScanPacked)
    FAKE_FLAG(ScanArchives)
    FAKE_FLAG(ScanEmail)
    FAKE_FLAG(DeepScan)
    FAKE_FLAG(FollowLinks)
    FAKE_FLAG(ScanSys)
    FAKE_FLAG(ScanProc)
    FAKE_FLAG(ScanCookies)
    FAKE_FLAG(ScanReg)
    FAKE_FLAG(SmartScan)
    FAKE_FLAG(ReportCleanArchiveMembers)
    FAKE_FLAG(CbkFileOnlyStatus)
    FAKE_FLAG(ReportFlagRegistry)
    FAKE_FLAG(AllowReboot)
    FAKE_FLAG(QuarantineRemoveReadOnly)
    FAKE_FLAG(AllowNewFileCreation)
    FAKE_FLAG(SystemFileCache)
    FAKE_FLAG(CleanMalwareTraces)
    FAKE_FLAG(ProtectScanBuffer)
#undef FAKE_FLAG
    std::int32_t MaxArchiveDepthLevel() override { return 0; }
    void MaxArchiveDepthLevel(std::int32_t) override {}
    std::int32_t MaxArchiveFileSize() override { return 0; }
    void MaxArchiveFileSize(std::int32_t) override {}
    void StopScan() override {}
    std::int32_t SmartScanSkippedFiles() override { return 0; }
    void Extensions(const std::vector<std::wstring>&) override {}
    void ExcludeExtensions(const std::vector<std::wstring>&) override {}
    void ExcludeNames(const std::vector<std::wstring>&) override {}

  private:
    bool Get(const std::string& name) {
        std::lock_guard<std::mutex> lock(control_->mutex);
        return values_[name];
    }
    void Put(const std::string& name, bool value) {
        std::lock_guard<std::mutex> lock(control_->mutex);
        if (name == control_->refused)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't set " + name + " option. Error: refused"));
        control_->set.emplace_back(name, value);
        values_[name] = value;
    }

    std::shared_ptr<FakeEngineControl> control_;
    std::map<std::string, bool> values_;
};

class FakeScanner : public IScanner {
  public:
    FakeScanner(std::shared_ptr<FakeEngineControl> control, int number)
        : options_(DllHelper::Create<FakeOptions>(std::move(control))), id_(L"fake-" + std::to_wstring(number)) {}

    boost::intrusive_ptr<IOptions> Options() override { return options_; }
    boost::intrusive_ptr<ISignals> Signals() override { return nullptr; }
    bool DatabaseInformation(std::uint32_t*, std::uint32_t*, bool) override { return false; }
    bool ScanObject(ObjectType::Enum, const std::wstring&, std::int32_t, ObjectStatus::Enum&, ThreatType::Enum&,
                    std::wstring&, std::int32_t, bool) override {
        return false;
    }
    bool ScanObject(ObjectType::Enum, const std::wstring&, std::int32_t, std::int32_t, bool) override { return false; }
    bool ScanObject(ObjectType::Enum, const std::wstring&, std::int32_t, bool) override { return false; }
    bool ScanObjectByHandle(void*, const std::wstring&, std::int32_t, ObjectStatus::Enum&, ThreatType::Enum&,
                            std::wstring&, std::int32_t, bool) override {
        return false;
    }
    bool ScanObjectByHandle(void*, std::int32_t, bool) override { return false; }
    bool ScanBuffer(ObjectType::Enum, void*, std::uint32_t, ObjectStatus::Enum&, ThreatType::Enum&, std::wstring&,
                    bool) override {
        return false;
    }
    bool ScanMappedMemory(ObjectType::Enum, const std::wstring&, std::uint64_t, std::int64_t, ObjectStatus::Enum&,
                          ThreatType::Enum&, std::wstring&, bool) override {
        return false;
    }
    std::int32_t GetKeys(void*, std::int32_t, void*) override { return 0; }
    std::wstring Id() const override { return id_; }

  private:
    boost::intrusive_ptr<IOptions> options_;
    std::wstring id_;
};

class FakeDirector : public IDirector {
  public:
    explicit FakeDirector(std::shared_ptr<FakeEngineControl> control) : control_(std::move(control)) {}

    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    boost::intrusive_ptr<IScanner> Scanner() override {
        return DllHelper::Create<FakeScanner>(control_, ++control_->scannersMade);
    }
    std::int32_t EnableGZfltIntegration(_GZFLT_FUNCTIONS*) override { return 0; }
    std::int32_t DisableGZfltIntegration() override { return 0; }
    std::int32_t SmartdbGetByFileId(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                    std::uint64_t) override {
        return 0;
    }
    std::int32_t SmartdbSetByFileId(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                    std::uint64_t) override {
        return 0;
    }
    std::int32_t SmartdbSearchDat(std::uint64_t, std::uint64_t, std::uint64_t, std::uint32_t, std::uint64_t,
                                  std::uint64_t, std::uint64_t) override {
        return 0;
    }

  private:
    std::shared_ptr<FakeEngineControl> control_;
};

}  // namespace

boost::intrusive_ptr<IDirector> MakeFakeEngine(const std::shared_ptr<FakeEngineControl>& control) {
    return DllHelper::Create<FakeDirector>(control);
}

}  // namespace WebProtectionTests
