/*
 * Builds the engine scanners used for on-access work and hands them out by worker id. The
 * constructor configures each scanner and attaches its object handler before the scanner enters
 * the list, so no scanner can be fetched half prepared. While a scan runs, that handler logs every
 * object reported and stops the scanner once something is found inside a container. CreateScanners
 * ties this together: it gives the engine the minifilter's table first and then swaps a complete
 * new pool in.
 */
#include "ScannersPool.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <exception>
#include <utility>

namespace CorvaneRealTimeProtection {
namespace Detail {

namespace Engine = CorvaneAntiMalwareEngine;

ScannersPool::ScannersPool(const boost::intrusive_ptr<Engine::IDirector>& engine, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        boost::intrusive_ptr<Engine::IScanner> scanner = CreateScanner(engine);
        // The size is read before the push, so it equals the position the scanner is about to
        // take: with a count of 3 the handlers get 0, 1 and 2. The index serves only to tell
        // scanners apart in the log.
        AttachSignals(scanner, scanners_.size());
        scanners_.push_back(std::move(scanner));
    }
}

boost::intrusive_ptr<Engine::IScanner> ScannersPool::CreateScanner(
    const boost::intrusive_ptr<Engine::IDirector>& engine) {
    boost::intrusive_ptr<Engine::IScanner> scanner = engine->Scanner();
    const boost::intrusive_ptr<Engine::IOptions> options = scanner->Options();
    // On access: no archives, mail or deep scans until the user's advanced options are applied to a request; the
    // engine's own caches on.
    options->ScanPacked(true);
    options->ScanArchives(false);
    options->ScanEmail(false);
    options->DeepScan(false);
    options->FollowLinks(false);
    options->ScanProc(false);
    options->ScanCookies(false);
    options->ScanReg(false);
    options->SmartScan(true);
    options->SystemFileCache(true);
    options->ReportFlagRegistry(true);
    options->CbkFileOnlyStatus(true);
    options->ProtectScanBuffer(true);
    options->CleanMalwareTraces(false);
    return scanner;
}

// Connects a handler that runs once for each reported object. It leaves the scan action pointer
// untouched, so it never influences what the engine does with a detection; its only effect beyond
// logging is to stop the scan.
void ScannersPool::AttachSignals(const boost::intrusive_ptr<Engine::IScanner>& scanner, std::size_t index) {
    // The handler holds the scanner without a reference (the scanner owns the signal, so it outlives every call of
    // the handler), never the pool: a worker may still scan with a scanner of a pool that was replaced.
    Engine::IScanner* const owner = scanner.get();
    scanner->Signals()->ScanProgress([owner, index](boost::intrusive_ptr<Engine::IObjectDetails> details,
                                                    Engine::ScanAction::Enum*) {
        const Engine::ObjectStatus::Enum status = details->ObjectStatus();
        CORVANE_RTP_LOG(Logger::LevelDebug, L"on object details. object type="
                                                << static_cast<std::int32_t>(details->ObjectType()) << L". object path="
                                                << details->ObjectPath() << L". parent containers="
                                                << details->ParentContainers() << L". inner object="
                                                << details->InnerObject() << L". object status="
                                                << static_cast<std::int32_t>(status) << L". scanner index = " << index);
        // Only infected and suspicious objects go further. An infected plain file has an empty
        // inner object and is just logged, while an infected member of an archive has a name there
        // and leads to StopScan on this same scanner.
        if (status != Engine::ObjectStatus::Infected && status != Engine::ObjectStatus::Suspicious) return;
        CORVANE_RTP_LOG(Logger::LevelDebug, L"malware found. parent containers="
                                                << details->ParentContainers() << L". inner object="
                                                << details->InnerObject() << L". object status = "
                                                << Engine::ObjectStatus::ToString(status));
        // A detection inside a container ends the container's scan: the verdict is known.
        if (details->InnerObject().empty()) return;
        // A standard exception from the stop request is logged here and doesn't travel back
        // through the signal into the engine's running scan.
        try {
            owner->Options()->StopScan();
        } catch (const std::exception& error) {
            CORVANE_RTP_LOG(Logger::LevelError, StringHelper::ToWide(error.what()));
        }
    });
}

boost::intrusive_ptr<Engine::IScanner> ScannersPool::Get(std::uint32_t id) const {
    CORVANE_RTP_LOG(Logger::LevelDebug, L"getting scanner. id=" << id);
    try {
        // The bounds-checked access throws for an id that is too large, which the catch below
        // turns into null: in a pool of 4, ids 0 to 3 succeed and id 4 gives null. Callers must
        // therefore test the result.
        return scanners_.at(id);
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(Logger::LevelError, L"couldn't get scanner. exception=" << StringHelper::ToWide(error.what()));
    }
    return nullptr;
}

void CreateScanners(const boost::intrusive_ptr<Engine::IDirector>& engine, _GZFLT_FUNCTIONS* functions,
                    std::uint64_t count, std::unique_ptr<ScannersPool>& pool) {
    CORVANE_RTP_LOG(Logger::LevelDebug, L"crating scanners. count=" << count);
    const std::int32_t result = engine->EnableGZfltIntegration(functions);
    CORVANE_RTP_LOG(Logger::LevelInfo, L"EnableGZfltIntegration result=" << result);
    auto replacement = std::make_unique<ScannersPool>(engine, count);
    // After the swap the local variable owns the earlier pool and destroys it on return. A scanner
    // that a worker fetched before stays alive through the worker's own reference.
    pool.swap(replacement);
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
