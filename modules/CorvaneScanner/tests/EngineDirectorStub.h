#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"

#include <cstdint>

namespace ScannerTests {

// Enough of an anti-malware engine for a module to exist: it does nothing and hands out no scanner. The fake
// engines that scan hand out their own scanners.
class EngineDirectorStub : public CorvaneAntiMalwareEngine::IDirector {
  public:
    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> Scanner() override { return nullptr; }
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
};

}  // namespace ScannerTests
