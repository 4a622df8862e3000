#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneShellExtension {

// The install tree the entries name: the handler program in its install folder (<root>/Corvane/11) and the tray's
// icon in <root>/share, the folder that machine-wide registration writes below.
class Installation {
  public:
    explicit Installation(boost::filesystem::path installFolder) : folder_(std::move(installFolder)) {}
    // The install tree of the running program, found from its own file.
    static Installation OfThisProgram();

    boost::filesystem::path HandlerPath() const { return folder_ / "CorvaneShellExtension"; }
    // Where the machine-wide entries go: "share" beside the product's folder, two levels above the install folder.
    boost::filesystem::path ShareFolder() const { return folder_.parent_path().parent_path() / "share"; }
    // The tray's icon, where the install tree keeps it: below the install folder's own "share".
    boost::filesystem::path IconPath() const {
        return folder_ / "share" / "icons" / "hicolor" / "scalable" / "apps" / "corvane-tray-active.svg";
    }

  private:
    boost::filesystem::path folder_;
};

// Machine-wide (for every user, written by an installer as root) or for the running user.
enum class Scope { Machine, User };

// The data folder (XDG layout) the entries go below: machine-wide $CORVANE_SHARE_DIR when it is an absolute path,
// else the install tree's share folder; for the user $XDG_DATA_HOME when absolute, else ~/.local/share. Throws
// ExceptionHelper::Exception when the user's folder cannot be told.
boost::filesystem::path DataFolder(Scope scope, const Installation& installation);

// The entries' contents with this label, each in its format's own quoting: the desktop entry (the applications
// folder's and Dolphin's service menu), the Nemo action and the Nautilus script. Each carries the marker that
// tells our files from others. Throws ExceptionHelper::Exception when the install path is not UTF-8 text, which
// an entry cannot hold.
std::string DesktopEntry(const std::wstring& label, const Installation& installation);
std::string NemoAction(const std::wstring& label, const Installation& installation);
std::string NautilusScript(const Installation& installation);

// Writes the entries in the stored language (applications/CorvaneShellExtension.desktop,
// kio/servicemenus/CorvaneShellExtension.desktop, nemo/actions/corvane-scan.nemo_action and, for the user only,
// nautilus/scripts/<label>), making missing folders 0755. Each file is written new beside its place and renamed
// over it, so a link or a file planted there is replaced, never followed or written through; a script of ours
// under another language's label goes. Registering again gives the same files. Throws ExceptionHelper::Exception
// with the path and the reason for the first file that cannot be written (the ones before it stay).
void Register(Scope scope, const Installation& installation);
// Removes our entries: only regular files that carry the marker, never a link, another's file or a folder.
// Throws ExceptionHelper::Exception for one that cannot be removed.
void Unregister(Scope scope, const Installation& installation);
// Rewrites the user's registered entries with the label of `localeId`: only those present and ours, nothing new
// (a user who registered nothing gets no file). Throws as Register does.
void RelabelUserEntries(std::uint64_t localeId, const Installation& installation);

}  // namespace CorvaneShellExtension
