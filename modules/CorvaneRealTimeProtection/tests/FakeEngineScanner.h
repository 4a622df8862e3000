#pragma once

#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"

#include <boost/throw_exception.hpp>

#include <string>
#include <vector>

namespace RealTimeProtectionTests {

// Engine options that record each setter called and refuse one of them as the engine does, with an exception.
class RefusingOptions : public CorvaneAntiMalwareEngine::IOptions {
  public:
    explicit RefusingOptions(std::string refused) : refused_(std::move(refused)) {}
    std::vector<std::string> set;

#define REFUSING_OPTION(Type, Name)                                                                      \
    Type Name() override { return Type(); }                                                              \
    void Name(Type) override {                                                                           \
        if (refused_ == #Name) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't set " #Name)); \
        set.push_back(#Name);                                                                            \
    }
    REFUSING_OPTION(bool, ScanPacked)
    REFUSING_OPTION(bool, ScanArchives)
    REFUSING_OPTION(bool, ScanEmail)
    REFUSING_OPTION(bool, DeepScan)
    REFUSING_OPTION(bool, FollowLinks)
    REFUSING_OPTION(bool, ScanSys)
    REFUSING_OPTION(bool, ScanProc)
    REFUSING_OPTION(bool, ScanCookies)
    REFUSING_OPTION(bool, ScanReg)
    REFUSING_OPTION(std::int32_t, MaxArchiveDepthLevel)
    REFUSING_OPTION(std::int32_t, MaxArchiveFileSize)
    REFUSING_OPTION(bool, SmartScan)
    REFUSING_OPTION(bool, ReportCleanArchiveMembers)
    REFUSING_OPTION(bool, CbkFileOnlyStatus)
    REFUSING_OPTION(bool, ReportFlagRegistry)
    REFUSING_OPTION(bool, AllowReboot)
    REFUSING_OPTION(bool, QuarantineRemoveReadOnly)
    REFUSING_OPTION(bool, AllowNewFileCreation)
    REFUSING_OPTION(bool, SystemFileCache)
    REFUSING_OPTION(bool, CleanMalwareTraces)
    REFUSING_OPTION(bool, ProtectScanBuffer)
#undef REFUSING_OPTION
    void StopScan() override { set.push_back("StopScan"); }
    std::int32_t SmartScanSkippedFiles() override { return 0; }
    void Extensions(const std::vector<std::wstring>&) override {}
    void ExcludeExtensions(const std::vector<std::wstring>&) override {}
    void ExcludeNames(const std::vector<std::wstring>&) override {}

  private:
    const std::string refused_;
};

// A scanner that hands out those options and scans nothing.
class OptionsOnlyScanner : public CorvaneAntiMalwareEngine::IScanner {
  public:
    explicit OptionsOnlyScanner(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IOptions> options)
        : options_(std::move(options)) {}
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IOptions> Options() override { return options_; }
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::ISignals> Signals() override { return nullptr; }
    bool DatabaseInformation(std::uint32_t*, std::uint32_t*, bool) override { return false; }
    bool ScanObject(CorvaneAntiMalwareEngine::ObjectType::Enum, const std::wstring&, std::int32_t,
                    CorvaneAntiMalwareEngine::ObjectStatus::Enum&, CorvaneAntiMalwareEngine::ThreatType::Enum&,
                    std::wstring&, std::int32_t, bool) override {
        return false;
    }
    bool ScanObject(CorvaneAntiMalwareEngine::ObjectType::Enum, const std::wstring&, std::int32_t, std::int32_t,
                    bool) override {
        return false;
    }
    bool ScanObject(CorvaneAntiMalwareEngine::ObjectType::Enum, const std::wstring&, std::int32_t, bool) override {
        return false;
    }
    bool ScanObjectByHandle(void*, const std::wstring&, std::int32_t, CorvaneAntiMalwareEngine::ObjectStatus::Enum&,
                            CorvaneAntiMalwareEngine::ThreatType::Enum&, std::wstring&, std::int32_t, bool) override {
        return false;
    }
    bool ScanObjectByHandle(void*, std::int32_t, bool) override { return false; }
    bool ScanBuffer(CorvaneAntiMalwareEngine::ObjectType::Enum, void*, std::uint32_t,
                    CorvaneAntiMalwareEngine::ObjectStatus::Enum&, CorvaneAntiMalwareEngine::ThreatType::Enum&,
                    std::wstring&, bool) override {
        return false;
    }
    bool ScanMappedMemory(CorvaneAntiMalwareEngine::ObjectType::Enum, const std::wstring&, std::uint64_t, std::int64_t,
                          CorvaneAntiMalwareEngine::ObjectStatus::Enum&, CorvaneAntiMalwareEngine::ThreatType::Enum&,
                          std::wstring&, bool) override {
        return false;
    }
    std::int32_t GetKeys(void*, std::int32_t, void*) override { return 0; }
    std::wstring Id() const override { return L"options-only"; }

  private:
    const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IOptions> options_;
};

}  // namespace RealTimeProtectionTests
