/*
 * Opens the installer once and keeps the descriptor, so that the checks on its content and the
 * plain start concern the same opened file even if the path comes to name another. Both check
 * methods answer with a text that is empty for a pass and otherwise gives the first reason found.
 * Launch repeats nothing of Check, so callers need an empty answer from it first, and one from
 * CheckForElevation too before an elevated start by path.
 */
#include "WebInstaller.h"

#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"
#include "PlatformProcesses/Processes.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <locale>

#ifndef CORVANE_PUBLISHER_NAME
#error "CORVANE_PUBLISHER_NAME gives the maker's signer name in lower case"
#endif

namespace CorvaneCommandLine {

namespace {

bool WritableByOthers(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::wstring ErrorText(int error) { return StringHelper::ToWide(std::strerror(error)); }

// Only the signer is put in lower case, so a capital in CORVANE_PUBLISHER_NAME would match nobody.
bool IsMaker(const std::wstring& signer) {
    std::wstring lower = signer;
    const std::locale locale;
    for (wchar_t& character : lower) character = std::tolower(character, locale);
    return lower == CORVANE_PUBLISHER_NAME;
}

}  // namespace

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; Check then refuses it as no
// regular file.
WebInstaller::WebInstaller(const boost::filesystem::path& path)
    : path_(path), descriptor_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {
    // Kept now, as later calls may overwrite errno before Check reports it.
    if (descriptor_.Get() < 0) openError_ = errno;
}

std::wstring WebInstaller::Check() const {
    if (descriptor_.Get() < 0) return path_.wstring() + L": " + ErrorText(openError_);
    struct stat status {};
    if (::fstat(descriptor_.Get(), &status) != 0) return path_.wstring() + L": " + ErrorText(errno);
    if (!S_ISREG(status.st_mode)) return path_.wstring() + L" is not a regular file";
    if (WritableByOthers(status)) return path_.wstring() + L" may be changed by others";
    if (status.st_uid != 0 && status.st_uid != ::geteuid())
        return path_.wstring() + L" belongs to neither root nor the user";
    const DigitalSignatureHelper::Signature::Check signature =
        DigitalSignatureHelper::Signature::CheckOpenFile(descriptor_.Get(), path_);
    if (!signature.trusted || !signature.signerName || !IsMaker(*signature.signerName))
        return path_.wstring() + L" has an invalid digital signature";
    return std::wstring();
}

void WebInstaller::Launch() const {
    // No system call has failed here, so the error code is given outright instead of read from
    // errno.
    if (::geteuid() != 0 && Platform::Processes::RequiresAdministrator(path_.string()))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create process", EACCES));
    Platform::Processes::StartRequest request;
    request.program = path_.string();
    // The path is argument zero, so the installer itself counts no arguments.
    request.arguments = {path_.string()};
    request.detached = true;
    request.executable = descriptor_.Get();
    Platform::Processes::Child child;
    if (!Platform::Processes::Start(request, child))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create process", errno));
}

std::wstring WebInstaller::CheckForElevation() const {
    struct stat status {};
    if (descriptor_.Get() < 0 || ::fstat(descriptor_.Get(), &status) != 0 || status.st_uid != 0)
        return path_.wstring() + L" does not belong to root";
    // For /opt/x/installer the loop looks at /opt/x, /opt and then /; a relative path would end
    // before the root.
    boost::filesystem::path folder = boost::filesystem::absolute(path_).parent_path();
    for (;;) {
        // lstat shows a link as itself, so a linked folder fails S_ISDIR below.
        if (::lstat(folder.c_str(), &status) != 0) return folder.wstring() + L": " + ErrorText(errno);
        // In a sticky folder of root's (/tmp) nobody else may rename or remove what root put there.
        const bool closed = !WritableByOthers(status) || (status.st_mode & S_ISVTX);
        if (!S_ISDIR(status.st_mode) || status.st_uid != 0 || !closed)
            return folder.wstring() + L" may be changed by others than root";
        if (!folder.has_parent_path() || folder == folder.root_path()) break;
        folder = folder.parent_path();
    }
    return std::wstring();
}

}  // namespace CorvaneCommandLine
