#pragma once

#include <cstdint>
#include <string>

namespace CorvaneScannerHistory {

// How a scan came to its end. Stored by its number; a report written before the end was kept reads Stopped when
// its id is among the stopped scans, else Whole.
struct ScanEnd {
    enum Enum : std::int32_t {
        // The scan went through everything it was asked to scan.
        Whole = 0,
        // Someone stopped it.
        Stopped = 1,
        // It could not go on (no worker could scan, the report could not be written): what it recorded stays.
        EndedEarly = 2,
        // A scan of a user who is no administrator, stopped to let an administrator's or the scheduled scan run.
        GaveWay = 3,
    };
};

// Why a path a scan was asked for was not scanned. Stored by its number.
struct NotScannedReason {
    enum Enum : std::int32_t {
        Unknown = 0,
        // The path is an exclusion or lies below one.
        Excluded = 1,
        // Nothing is at the path (or a file stands where a folder of the path should be).
        Missing = 2,
        // The user the scan ran for may not read it.
        NotReadable = 3,
    };

    // The programs read the reason by these names; empty for Unknown and for a number outside the table.
    static std::wstring ToString(Enum value) {
        switch (value) {
            case Unknown:
                return {};
            case Excluded:
                return L"Excluded";
            case Missing:
                return L"Missing";
            case NotReadable:
                return L"NotReadable";
        }
        return {};
    }
    static Enum FromString(const std::wstring& text) {
        for (const Enum value : {Excluded, Missing, NotReadable})
            if (text == ToString(value)) return value;
        return Unknown;
    }
};

// Why the action chosen for a detection did not leave it dealt with. Stored by its number; detections whose action
// failed before the reason was kept, and every other detection, read Unknown.
struct ActionFailedReason {
    enum Enum : std::int32_t {
        Unknown = 0,
        // The user the clean ran for may not remove or move the file.
        NotPermitted = 1,
        // The file is no longer at its path.
        Gone = 2,
        // Another file, or a changed one, is at the path than the scan found, and it holds no threat now.
        Changed = 3,
        // What is at the path is no regular file that could be opened (a link on the way, say).
        NotOpened = 4,
        // The engine could not carry out the action.
        EngineFailed = 5,
    };

    // The programs read the reason by these names; empty for Unknown and for a number outside the table.
    static std::wstring ToString(Enum value) {
        switch (value) {
            case Unknown:
                return {};
            case NotPermitted:
                return L"NotPermitted";
            case Gone:
                return L"Gone";
            case Changed:
                return L"Changed";
            case NotOpened:
                return L"NotOpened";
            case EngineFailed:
                return L"EngineFailed";
        }
        return {};
    }
};

struct PathNotScanned {
    std::wstring path;
    NotScannedReason::Enum reason = NotScannedReason::Unknown;

    bool operator==(const PathNotScanned& other) const { return path == other.path && reason == other.reason; }
};

}  // namespace CorvaneScannerHistory
