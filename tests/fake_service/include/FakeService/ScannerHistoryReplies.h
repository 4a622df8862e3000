#pragma once

#include "CorvaneServiceKernel/ScannerHistoryFate.h"
#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <cstdint>
#include <vector>

// The scan history's answers made from a report's detections as the service makes them, for tests that script a
// report by the detections it holds: the record's counts by fate, and a page of the detections of some fates. A
// detection the service found restored carries its note, "Restored", in the fourth text.
namespace FakeService {

inline CorvaneServiceKernel::ScannerHistoryFate::Enum FateOf(
    const CorvaneServiceKernel::ScannerHistoryInfectedObject& object) {
    // The service's fourth text of a threat still infected names why the action a clean carried out failed.
    return CorvaneServiceKernel::ScannerHistoryFate::Of(object.ObjectStatus, object.ScanAction,
                                                        object.ExtraText == L"Restored",
                                                        !object.ExtraText.empty() && object.ExtraText != L"Restored");
}

// Sets the record's counts by fate from the detections the reader is shown (`objects`) and those it is not
// (`hidden`, whose objects not judged count in NotReadableByCaller and whose threats in ThreatsNotShown).
inline void CountByFate(CorvaneServiceKernel::ScannerHistoryReport& report,
                        const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& objects,
                        const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& hidden = {}) {
    report.Fates = {};
    report.NotJudged = 0;
    report.NotJudgedByEngine = 0;
    report.NotShownFates = {};
    for (const auto& object : objects) {
        const auto fate = FateOf(object);
        if (fate == CorvaneServiceKernel::ScannerHistoryFate::NotJudged) {
            ++report.NotJudged;
            // The service names the not-judged reason in the fourth text.
            if (object.ExtraText == L"EngineFailed") ++report.NotJudgedByEngine;
        } else {
            report.Fates.Add(fate);
        }
    }
    for (const auto& object : hidden) {
        const auto fate = FateOf(object);
        if (fate == CorvaneServiceKernel::ScannerHistoryFate::NotJudged) {
            ++report.NotReadableByCaller;
        } else {
            ++report.ThreatsNotShown;
            report.NotShownFates.Add(fate);
        }
    }
}

// Appends the page of `objects` of the fates asked for (ScannerHistoryFate's bits) from `offset`, at most `limit`.
inline void PageByFate(const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& objects,
                       std::uint32_t fates, std::uint64_t offset, std::uint64_t limit,
                       std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& page) {
    std::uint64_t place = 0;
    for (const auto& object : objects) {
        if ((FateOf(object) & fates) == 0) continue;
        if (place++ < offset) continue;
        if (limit == 0) return;
        page.push_back(object);
        --limit;
    }
}

}  // namespace FakeService
