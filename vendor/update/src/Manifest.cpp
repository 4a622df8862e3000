/*
 * Turns manifest text into a checked Manifest or nothing, writes one back as JSON, and hashes
 * bytes. Parse accepts a list only as a whole: one bad entry rejects the manifest. Its callers can
 * therefore use the names as paths below a folder and compare digests as plain strings. Parse does
 * not look at the signature, so the text has to be verified separately.
 */
#include "Manifest.h"

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>

namespace UpdateService {

namespace {

// The ranges are spelled out so that the locale has no say. A slash is not among them, which is
// what limits names to two components.
bool IsAllowedComponent(const std::string& component) {
    if (component.empty() || component == "." || component == "..") return false;
    for (const char c : component) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

// Upper-case digits are refused because the digest is later compared as text with Sha256::Final,
// which writes lower case.
bool IsDigest(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool IsAllowedName(const std::string& name) {
    if (name.size() > 255) return false;
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) return IsAllowedComponent(name);
    // Only the first slash splits: "a/b/c" leaves "b/c", which fails on its slash, and "/a" fails
    // on its empty first part.
    return IsAllowedComponent(name.substr(0, slash)) && IsAllowedComponent(name.substr(slash + 1));
}

std::optional<Manifest> Manifest::Parse(const std::string& text) {
    if (text.size() > MaximumBytes) return std::nullopt;
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        Manifest manifest;
        manifest.version = json.at("version").get<std::string>();
        // Checked before get, which would convert -1 or 1.5 to an unsigned number without an
        // error.
        if (!json.at("sequence").is_number_unsigned()) return std::nullopt;
        manifest.sequence = json.at("sequence").get<std::uint64_t>();
        manifest.released = json.at("released").get<std::string>();
        const nlohmann::json& files = json.at("files");
        if (!files.is_array() || files.size() > MaximumFiles) return std::nullopt;
        std::set<std::string> names;
        for (const nlohmann::json& entry : files) {
            ManifestFile file;
            file.name = entry.at("name").get<std::string>();
            if (!entry.at("size").is_number_unsigned()) return std::nullopt;
            file.size = entry.at("size").get<std::uint64_t>();
            file.sha256 = entry.at("sha256").get<std::string>();
            // The manifest and its signature are written by the install itself, last.
            if (!IsAllowedName(file.name) || !IsDigest(file.sha256) || file.name == "manifest.json" ||
                file.name == "manifest.json.sig" || file.name.compare(0, 8, ".partial") == 0 ||
                !names.insert(file.name).second)
                return std::nullopt;
            manifest.files.push_back(file);
        }
        // A name that is also the folder of another ("a" and "a/b") could not both be installed.
        for (const ManifestFile& file : manifest.files) {
            const std::size_t slash = file.name.find('/');
            if (slash != std::string::npos && names.count(file.name.substr(0, slash))) return std::nullopt;
        }
        return manifest;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string Manifest::Text() const {
    nlohmann::json json;
    json["version"] = version;
    json["sequence"] = sequence;
    json["released"] = released;
    // Set explicitly so that an empty list is written as [], which Parse requires; without it the
    // key would be missing.
    json["files"] = nlohmann::json::array();
    for (const ManifestFile& file : files)
        json["files"].push_back({{"name", file.name}, {"size", file.size}, {"sha256", file.sha256}});
    return json.dump(1) + "\n";
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void Sha256::Update(const void* bytes, std::size_t size) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes, size);
}

// Ends the hash, so it is called once, after the last Update. Each byte gives two digits, high
// half first: 0xA7 becomes "a7", and 32 bytes become 64 characters.
std::string Sha256::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &length);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        text += digits[digest[index] >> 4];
        text += digits[digest[index] & 15];
    }
    return text;
}

}  // namespace UpdateService
