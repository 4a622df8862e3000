#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtectionHistory {

// The detail of a process that active virus control judged infected.
struct AvcEngineInfectedProcess {
    std::int32_t Id = 0;
    std::uint32_t Pid = 0;
    std::wstring ImagePath;
    // The score active virus control gave the process.
    std::uint32_t Points = 0;
    // Start time and action flags as active virus control reports them.
    std::uint64_t ProcStartTime = 0;
    std::uint64_t ActionFlags = 0;
    // An ExploitAction value, declared and sent as a plain number. Every producer sets it.
    std::int32_t Action = 0;
};

// ImagePath travels before Pid and ActionFlags before ProcStartTime; every peer reads them so.
inline void serialize(SF::Archive& ar, AvcEngineInfectedProcess& process) {
    // clang-format off
    ar & process.Id & process.ImagePath & process.Pid & process.Points & process.ActionFlags & process.ProcStartTime &
        process.Action;
    // clang-format on
}

}  // namespace CorvaneRealTimeProtectionHistory
