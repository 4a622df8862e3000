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
        // No file or folder: a FIFO, socket, device or anything else, which is never opened.
        NotAFile = 4,
        // The lines below stand for many files each (PathNotScanned::count); their path names what they are of.
        // Files of one user's running programs and start-up entries past what a scan takes of one user; the path
        // is the user's id in decimal.
        PastTheBound = 5,
        // Files a quick scan left when its time bound was reached; the path is empty.
        TimeBound = 6,
        // Files not scanned whole past the rows a scan writes of them: counted, not listed; the path is empty.
        NotListed = 7,
        // Running processes whose mappings did not answer within the bound (the kernel held them): their files
        // were not listed; the path is empty.
        NotAnswered = 8,
        // Detections the scan found once its user's share of the history was full, which it could not record: the
        // scan ended early there. The path is empty.
        HistoryFull = 9,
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
            case NotAFile:
                return L"NotAFile";
            case PastTheBound:
                return L"PastTheBound";
            case TimeBound:
                return L"TimeBound";
            case NotListed:
                return L"NotListed";
            case NotAnswered:
                return L"NotAnswered";
            case HistoryFull:
                return L"HistoryFull";
        }
        return {};
    }
    static Enum FromString(const std::wstring& text) {
        for (const Enum value :
             {Excluded, Missing, NotReadable, NotAFile, PastTheBound, TimeBound, NotListed, NotAnswered, HistoryFull})
            if (text == ToString(value)) return value;
        return Unknown;
    }
    // Whether a line of this reason stands for many files rather than naming a path.
    static bool Counted(Enum value) {
        return value == PastTheBound || value == TimeBound || value == NotListed || value == NotAnswered ||
               value == HistoryFull;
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
        // The quarantine holds all it keeps for the file's owner: the file stays where it is.
        QuarantineFull = 6,
        // The service's data disk has no room for the file (beyond what it keeps for administrators and detections).
        DataDiskFull = 7,
        // The quarantine holds all it keeps for the computer's users together: the file stays where it is.
        UsersQuarantineFull = 8,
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
            case QuarantineFull:
                return L"QuarantineFull";
            case DataDiskFull:
                return L"DataDiskFull";
            case UsersQuarantineFull:
                return L"UsersQuarantineFull";
        }
        return {};
    }
};

struct PathNotScanned {
    std::wstring path;
    NotScannedReason::Enum reason = NotScannedReason::Unknown;
    // For a line of a counted reason, how many files (or processes) it stands for; 0 for a path of its own.
    std::uint64_t count = 0;

    bool operator==(const PathNotScanned& other) const {
        return path == other.path && reason == other.reason && count == other.count;
    }
};

}  // namespace CorvaneScannerHistory
