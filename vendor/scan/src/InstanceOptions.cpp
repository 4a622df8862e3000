/*
 * Keeps one instance's options in two maps keyed by option id, one for integers and one for text.
 * The constructor puts in every supported id and no method adds or removes one, so the keys also
 * serve as the list of known options. Set, Get and SetText refuse an unlisted id, while Flag,
 * Value and Text fall back to 0 or an empty text.
 */
#include "InstanceOptions.h"

#include "VendorSdk/ThreatScanner.h"

namespace ScanEngine {

namespace {

// Text returns a reference, so its fallback must outlive the call.
const std::u16string EmptyText;

// Options that only report: the engine keeps no smart database, so it never skips a file for one.
bool IsReadOnly(std::int32_t option) { return option == THREAT_SCANNER_OPTION_SMART_SCAN_SKIPPED_FILES; }

}  // namespace

// A new option needs a row here, in the map of its type, or the setters refuse it. A depth or size
// limit of 0 means no limit, as ScanSession compares only with values above 0.
InstanceOptions::InstanceOptions()
    : values_{
          {THREAT_SCANNER_OPTION_SCAN_PACKED, 1},
          {THREAT_SCANNER_OPTION_SCAN_ARCHIVES, 1},
          {THREAT_SCANNER_OPTION_SCAN_EMAIL, 1},
          {THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL, 0},
          {THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE, 0},
          {THREAT_SCANNER_OPTION_SCAN_SYS, 0},
          {THREAT_SCANNER_OPTION_SCAN_COOKIES, 0},
          {THREAT_SCANNER_OPTION_SCAN_REG, 0},
          {THREAT_SCANNER_OPTION_SCAN_PROC, 0},
          {THREAT_SCANNER_OPTION_DEEP_SCAN, 0},
          {THREAT_SCANNER_OPTION_FOLLOW_LINKS, 0},
          {THREAT_SCANNER_OPTION_SYSTEM_FILE_CACHE, 0},
          {THREAT_SCANNER_OPTION_REPORT_FLAG_REGISTRY, 0},
          {THREAT_SCANNER_OPTION_CLEAN_MALWARE_TRACES, 0},
          {THREAT_SCANNER_OPTION_ALLOW_REBOOT, 0},
          {THREAT_SCANNER_OPTION_SMART_SCAN, 0},
          {THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 0},
          {THREAT_SCANNER_OPTION_CBK_FILE_ONLY_STATUS, 0},
          {THREAT_SCANNER_OPTION_ENABLE_CORE_IF, 0},
          {THREAT_SCANNER_OPTION_QUARANTINE_REMOVE_READ_ONLY, 0},
          {THREAT_SCANNER_OPTION_SMART_SCAN_SKIPPED_FILES, 0},
          {THREAT_SCANNER_OPTION_ALLOW_NEW_FILE_CREATION, 0},
          {THREAT_SCANNER_OPTION_PROTECT_SCAN_BUFFER, 0},
          {THREAT_SCANNER_OPTION_SILENT_SUBMIT_DUMP, 0},
          {THREAT_SCANNER_OPTION_SILENT_SUBMIT_DEFAULT_ACTION, 0},
          {THREAT_SCANNER_OPTION_ACTIVATE_AV_SUPPORT, 0},
      },
      texts_{
          {THREAT_SCANNER_OPTION_EXTENSIONS, {}},
          {THREAT_SCANNER_OPTION_EXCLUDE_EXTENSIONS, {}},
          {THREAT_SCANNER_OPTION_EXCLUDE_NAMES, {}},
          {THREAT_SCANNER_OPTION_CLEANING_MESSAGE, {}},
          {THREAT_SCANNER_OPTION_DELETING_MESSAGE, {}},
          {THREAT_SCANNER_OPTION_CLEANING_FINISHED_MESSAGE, {}},
          {THREAT_SCANNER_OPTION_CLEANING_FAILED_MESSAGE, {}},
          {THREAT_SCANNER_OPTION_CLEANER_NAME, {}},
          {THREAT_SCANNER_OPTION_ACTING_USER, {}},
      } {}

std::int32_t InstanceOptions::Set(std::int32_t option, std::int32_t value) {
    const auto found = values_.find(option);
    // The read-only option has a row so that Get can answer for it, so Set must refuse it by id:
    // setting it to 5 fails and Get still gives 0.
    if (found == values_.end() || IsReadOnly(option)) return THREAT_SCANNER_NOT_SUPPORTED;
    // No range check: a limit of -1 is kept and read back, and ScanSession treats it like 0.
    found->second = value;
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t InstanceOptions::Get(std::int32_t option, std::int32_t& value) const {
    const auto found = values_.find(option);
    // On refusal value keeps what the caller had in it.
    if (found == values_.end()) return THREAT_SCANNER_NOT_SUPPORTED;
    value = found->second;
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t InstanceOptions::SetText(std::int32_t option, const std::u16string& value) {
    const auto found = texts_.find(option);
    if (found == texts_.end()) return THREAT_SCANNER_NOT_SUPPORTED;
    found->second = value;
    return THREAT_SCANNER_SUCCESS;
}

// Any nonzero value counts as on, -1 included.
bool InstanceOptions::Flag(std::int32_t option) const { return Value(option) != 0; }

std::int32_t InstanceOptions::Value(std::int32_t option) const {
    const auto found = values_.find(option);
    // An unlisted id looks the same as an option set to 0; only Get tells them apart.
    return found == values_.end() ? 0 : found->second;
}

const std::u16string& InstanceOptions::Text(std::int32_t option) const {
    const auto found = texts_.find(option);
    return found == texts_.end() ? EmptyText : found->second;
}

}  // namespace ScanEngine
