#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneCommon {

// The optional platform file: Options/UpdateServer.txt in the data folder, a JSON object whose "platform" member
// names the update channel the application updater asks for. Read afresh at every check.
class UpdateServerPlatform {
  public:
    // The channel; empty when the file is absent or unusable (the caller then asks for "prod"). A value that
    // is not 1 to 64 letters, digits, "-", "_" or "." is refused (logged at 4000) and counts as empty.
    static std::wstring LoadFromFile();
    static boost::filesystem::path FilePath();
};

// Reads one member of a small JSON file whose top level is an object. The file is opened without following a
// link at its end, must be a regular file of at most 64 KiB, and is read whole.
class JsonReader {
  public:
    static constexpr std::size_t MaximumFileSize = 64 * 1024;

    // The member's string value; false (logged at 4000) when the file cannot be read, is no JSON object, or
    // lacks the member, or the member is no string.
    static bool GetString(const boost::filesystem::path& file, const std::string& name, std::string& value);
};

}  // namespace CorvaneCommon
