#include "NTPath.h"

#include "FileSystemHelper/MountTable.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cerrno>
#include <utility>

namespace CorvaneRealTimeProtection {
namespace NTPath {

namespace {

constexpr const wchar_t* Component = L"CorvaneRealTimeProtection";

// The device name of each line, "/dev/block/<major>:<minor>", with the line. False (and one log line) when the
// table cannot be read.
bool ReadLines(std::vector<std::pair<std::string, FileSystemHelper::MountTableLine>>* lines) {
    std::vector<FileSystemHelper::MountTableLine> table;
    std::string file;
    if (!FileSystemHelper::ReadMountTable(&table, &file)) {
        const int error = errno;
        CORVANE_LOG(Component, Logger::LevelError,
                    L"read of the mount table " << StringHelper::ToWide(file) << L" failed with error code " << error);
        return false;
    }
    for (const FileSystemHelper::MountTableLine& line : table)
        lines->emplace_back("/dev/block/" + std::to_string(line.major) + ":" + std::to_string(line.minor), line);
    return true;
}

// What follows root in path, when root is a component-wise prefix of it: empty for the root itself, else the
// rest with its leading "/". Null when root does not begin path.
bool RestBelow(const std::string& root, const std::string& path, std::string* rest) {
    if (root == "/") {
        *rest = path == "/" ? std::string() : path;
        return true;
    }
    if (path == root) {
        rest->clear();
        return true;
    }
    if (boost::algorithm::starts_with(path, root + "/")) {
        *rest = path.substr(root.size());
        return true;
    }
    return false;
}

}  // namespace

std::wstring ConvertNTtoWin32(const std::wstring& ntPath) {
    const std::string path = StringHelper::ToNarrow(ntPath);
    // The device name is "/dev/block/<major>:<minor>" and must be followed by the path within its file system.
    static const std::string prefix = "/dev/block/";
    if (!boost::algorithm::starts_with(path, prefix)) return std::wstring();
    const std::size_t slash = path.find('/', prefix.size());
    if (slash == std::string::npos) return std::wstring();
    const std::string device = path.substr(0, slash);
    const std::string within = path.substr(slash);

    std::vector<std::pair<std::string, FileSystemHelper::MountTableLine>> lines;
    if (!ReadLines(&lines)) return std::wstring();
    for (const auto& entry : lines) {
        const FileSystemHelper::MountTableLine& line = entry.second;
        std::string rest;
        if (entry.first != device || !RestBelow(line.root, within, &rest)) continue;
        if (rest.empty()) return StringHelper::ToWide(line.point);
        return StringHelper::ToWide(line.point == "/" ? rest : line.point + rest);
    }
    return std::wstring();
}

std::vector<std::wstring> GetVolumePathNames(const std::wstring& deviceName) {
    const std::string device = StringHelper::ToNarrow(deviceName);
    std::vector<std::pair<std::string, FileSystemHelper::MountTableLine>> lines;
    std::vector<std::wstring> points;
    if (!ReadLines(&lines)) return points;
    for (const auto& entry : lines)
        if (entry.first == device) points.push_back(StringHelper::ToWide(entry.second.point));
    return points;
}

}  // namespace NTPath
}  // namespace CorvaneRealTimeProtection
