#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ScanEngine {

// The numbered options of one engine instance, with their defaults. Integer options are read back as they were
// set; text options are kept. The stop request is not an option value: the instance keeps it with the running
// call (ScannerInstance). Not thread-safe: the instance registry's lock guards it.
class InstanceOptions {
  public:
    InstanceOptions();

    // A THREAT_SCANNER_* result: 0, or THREAT_SCANNER_NOT_SUPPORTED for an id that is not an integer option
    // (or is read only, for Set).
    std::int32_t Set(std::int32_t option, std::int32_t value);
    std::int32_t Get(std::int32_t option, std::int32_t& value) const;
    // THREAT_SCANNER_NOT_SUPPORTED for an id that is not a text option.
    std::int32_t SetText(std::int32_t option, const std::u16string& value);

    bool Flag(std::int32_t option) const;
    std::int32_t Value(std::int32_t option) const;
    const std::u16string& Text(std::int32_t option) const;

  private:
    std::map<std::int32_t, std::int32_t> values_;
    std::map<std::int32_t, std::u16string> texts_;
};

}  // namespace ScanEngine
