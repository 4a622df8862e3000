/*
 * Switches the minifilter's protection of this process and of the product's folder on or off.
 * ProtectItself drives it: it makes the SelfProtection object when needed, handles the running
 * process first, then works out the folder and passes it on only if that folder is acceptable. The
 * folder comes from the installer's registered location and is checked against the mount table,
 * and any doubt ends in no folder rather than a wide one. Results from the minifilter are logged
 * and never returned to the caller.
 */
#include "SelfProtection.h"

#include "CorvaneCommon/ComponentId.h"
#include "FileSystemHelper/MountTable.h"
#include "Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "StringHelper/StringHelper.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace CorvaneRealTimeProtection {

namespace {

// A double quote or an ampersand in the folder gets an ampersand before it.
std::wstring Quoted(const boost::filesystem::path& folder) {
    // Used for log text only; the minifilter gets the path unescaped. A folder /a&b is logged as
    // "/a&&b", with the outer quotes included.
    std::wstring quoted = L"\"";
    for (const wchar_t c : StringHelper::ToWide(folder.string())) {
        if (c == L'"' || c == L'&') quoted += L'&';
        quoted += c;
    }
    return quoted + L"\"";
}

// The folder three steps above the installer's install location; the first step of a location that ends in a
// separator only drops the separator. Nothing when the installer is not installed, and nothing (logged) when the
// folder is the root or a mount point: the minifilter would then guard a whole file system.
std::optional<boost::filesystem::path> ProtectedFolder() {
    const auto installer = MsiHelper::Product::FindByName(
        CorvaneUpdaterKernel::ComponentId::ToString(CorvaneUpdaterKernel::ComponentId::CorvaneInstaller));
    if (!installer) return std::nullopt;
    const boost::filesystem::path location = installer->InstallLocation();
    // For example /a/b/c/d/e gives /a/b, but /a/b/c/d/e/ gives /a/b/c, since its first step only
    // removes the final separator. A short location such as /a/b/c ends at the root and is refused
    // below.
    const boost::filesystem::path folder = location.parent_path().parent_path().parent_path();
    const std::string normal = folder.lexically_normal().string();
    bool refused = folder.empty() || normal == "/" || normal == "/.";
    std::vector<FileSystemHelper::MountTableLine> mounts;
    std::string table;
    // The table is read only for a folder that has passed the first test. If it can't be read,
    // nobody can tell whether the folder is a mount point, so the folder is refused as well.
    if (!refused && !FileSystemHelper::ReadMountTable(&mounts, &table)) {
        CORVANE_RTP_LOG(Logger::LevelError, L"couldn't read the mount table " << StringHelper::ToWide(table)
                                                                              << L". protect path refused. path="
                                                                              << Quoted(folder));
        return std::nullopt;
    }
    // Both sides are normalised so that differences in spelling, such as a "." step, don't hide a
    // match. When the folder was already refused, the list is empty and the loop does nothing.
    for (const auto& mount : mounts)
        refused |= boost::filesystem::path(mount.point).lexically_normal() == folder.lexically_normal();
    if (refused) {
        CORVANE_RTP_LOG(Logger::LevelError, L"protect path refused: the root or a mount point. path="
                                                << Quoted(folder) << L". install location=" << Quoted(location));
        return std::nullopt;
    }
    return folder;
}

}  // namespace

SelfProtection::SelfProtection(Detail::GzfltFunctionsPtr functions) : functions_(std::move(functions)) {}

void SelfProtection::ProtectProcess(std::uint32_t processId, bool protect) {
    CORVANE_RTP_LOG(Logger::LevelInfo, L"protect process. pid=" << processId << L". protect=" << protect);
    // Adding and removing are two separate options that both carry the process id as their value,
    // not one option with an on/off value.
    const std::int32_t result = functions_->SetOption(
        protect ? GZFLT_OPTION_PROTECT_PROCESS_PID : GZFLT_OPTION_REMOVE_PROTECT_PROCESS_PID, processId);
    if (result != 0) CORVANE_RTP_LOG(Logger::LevelWarning, L"couldn't set process protection. result=" << result);
}

void SelfProtection::ProtectFilesystem(const boost::filesystem::path& folder, bool protect) {
    CORVANE_RTP_LOG(Logger::LevelInfo, L"protect path. path=" << Quoted(folder) << L". protect=" << protect);
    // The general switch is set before the folder itself is added or removed, and a failure here
    // doesn't stop the second call.
    std::int32_t result = functions_->SetOption(GZFLT_OPTION_FILE_SELF_PROTECTION, protect ? 1 : 0);
    if (result != 0)
        CORVANE_RTP_LOG(Logger::LevelInfo, L"couldn't set file self-protection option for files. result=" << result);
    const std::u16string form = StringHelper::ToUtf16(StringHelper::ToWide(folder.string()) + L"/");
    // The length is in bytes and counts the terminating NUL: /a/b is sent as "/a/b/", which is 5
    // units plus the NUL, so 12 bytes.
    result =
        functions_->SetOptionData(protect ? GZFLT_OPTION_ADD_PROTECTED_FOLDER : GZFLT_OPTION_REMOVE_PROTECTED_FOLDER,
                                  form.c_str(), static_cast<std::uint32_t>((form.size() + 1) * sizeof(char16_t)));
    if (result != 0) CORVANE_RTP_LOG(Logger::LevelInfo, L"couldn't set file self-protection value. result=" << result);
}

namespace Detail {

void ProtectItself(bool protect, const GzfltFunctionsPtr& functions, std::unique_ptr<SelfProtection>& selfProtection) {
    CORVANE_RTP_LOG(Logger::LevelInfo, L"self protection status=" << protect);
    // The object is kept by the caller and reused, so a later call with false goes through the
    // same table as the earlier one; the table passed in then is ignored.
    if (!selfProtection) selfProtection = std::make_unique<SelfProtection>(functions);
    selfProtection->ProtectProcess(static_cast<std::uint32_t>(::getpid()), protect);
    const std::optional<boost::filesystem::path> folder = ProtectedFolder();
    // The process has already been dealt with at this point, so a missing or refused folder
    // affects only the file part.
    if (!folder) return;
    CORVANE_RTP_LOG(Logger::LevelInfo, L"Protect " << Quoted(*folder));
    selfProtection->ProtectFilesystem(*folder, protect);
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
