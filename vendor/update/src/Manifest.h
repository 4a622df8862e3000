#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace UpdateService {

// What a definitions server holds for one database, beside the files themselves: "manifest.json" and its
// detached signature "manifest.json.sig". Nothing is installed that the signed manifest does not name with its
// size and SHA-256.
struct ManifestFile {
    std::string name;  // one or two components of [A-Za-z0-9._-], neither "." nor ".."
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits
};

struct Manifest {
    static constexpr std::size_t MaximumBytes = 1 << 20;
    static constexpr std::size_t MaximumFiles = 10000;

    std::string version;
    std::uint64_t sequence = 0;  // increases with every publication; an older one is a replay
    std::string released;        // the release time, ISO basic form
    std::vector<ManifestFile> files;

    // Empty for text that is not a manifest: not JSON, a field missing or of the wrong type, too large, too many
    // files, a name that is not allowed, a name listed twice, or a digest that is not one.
    static std::optional<Manifest> Parse(const std::string& text);
    // The JSON text (sorted keys), as a publisher writes it.
    std::string Text() const;
};

// Whether a name from a manifest may become a file below the local folder.
bool IsAllowedName(const std::string& name);

// The SHA-256 of bytes fed in pieces, as 64 lower-case hexadecimal digits.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* bytes, std::size_t size);
    std::string Final();

  private:
    void* context_;
};

}  // namespace UpdateService
