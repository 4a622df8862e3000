#include "CryptHelper/Cipher.h"
#include "FileSystemHelper/Folder.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ModuleKeys.h"
#include "Report.h"
#include "StatisticsFiles.h"
#include "StringHelper/StringHelper.h"

#include <openssl/rand.h>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace CorvaneStatistics {

namespace {

constexpr const wchar_t* Component = L"CorvaneStatistics";
constexpr const char* PairName = "statistics_installation";
constexpr std::size_t KeyFileCap = 64 * 1024;

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// Whether the key file is missing, so that the pair may be made. A key file that exists is never replaced here:
// when it is refused, the reader says why.
bool KeyFileMissing(const boost::filesystem::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) != 0 && errno == ENOENT;
}

// Adds a random pair to the key file (made when missing) through a new file renamed over it, 0600. Nothing when
// the file holds anything but a JSON object without the pair.
std::optional<CorvaneCommon::ModuleKeyPair> AddPair(const boost::filesystem::path& file) {
    nlohmann::json document = nlohmann::json::object();
    struct stat status {};
    if (::lstat(file.c_str(), &status) == 0 && (status.st_mode & 077) != 0) return std::nullopt;  // refused
    if (!KeyFileMissing(file)) {
        std::string problem;
        const auto text = Detail::ReadSmallFile(file, KeyFileCap, problem);
        if (!text) return std::nullopt;
        document = nlohmann::json::parse(*text, nullptr, false);
        if (!document.is_object() || document.contains(PairName)) return std::nullopt;
    }
    CorvaneCommon::ModuleKeyPair pair;
    if (RAND_bytes(pair.key.data(), static_cast<int>(pair.key.size())) != 1 ||
        RAND_bytes(pair.vector.data(), static_cast<int>(pair.vector.size())) != 1)
        return std::nullopt;
    document[PairName] = {{"key", Hex(pair.key.data(), pair.key.size())},
                          {"vector", Hex(pair.vector.data(), pair.vector.size())}};
    if (FileSystemHelper::Folder::Create(file.parent_path(), 0755).Get() < 0 ||
        !Detail::ReplaceFile(file, document.dump(), 0600)) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"couldn't write the installation key pair: " << StringHelper::ToWide(std::strerror(errno)));
        return std::nullopt;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"made the installation key pair");
    return pair;
}

}  // namespace

std::wstring InstallationId() {
    const boost::filesystem::path keyFile = CorvaneCommon::ModuleKeys::Path();
    // A missing file or pair is made at the first pass; a file that is refused is left alone and logged once.
    std::optional<CorvaneCommon::ModuleKeyPair> pair =
        KeyFileMissing(keyFile) ? AddPair(keyFile) : CorvaneCommon::ModuleKeys::Read(PairName, Component);
    if (!pair && !KeyFileMissing(keyFile)) pair = AddPair(keyFile);
    if (!pair) return std::wstring();

    const boost::filesystem::path file = InstallationFilePath();
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 && errno == ENOENT) {
        const std::wstring id = StringHelper::ToWide(boost::uuids::to_string(boost::uuids::random_generator()()));
        const std::wstring hex = CryptHelper::EncryptText(id, pair->key, pair->vector);
        if (hex.empty() || !Detail::ReplaceFile(file, StringHelper::ToNarrow(hex), 0644)) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"couldn't write the installation file: " << StringHelper::ToWide(std::strerror(errno)));
            return std::wstring();
        }
        return id;
    }
    std::string problem;
    const auto text = Detail::ReadSmallFile(file, 4096, problem);
    if (!text) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(problem));
        return std::wstring();
    }
    const std::size_t begin = text->find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string::npos) return std::wstring();
    const std::string word = text->substr(begin, text->find_first_of(" \t\r\n\v\f", begin) - begin);
    return CryptHelper::DecryptText(StringHelper::ToWide(word), pair->key, pair->vector);
}

}  // namespace CorvaneStatistics
