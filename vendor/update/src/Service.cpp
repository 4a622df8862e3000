/*
 * Downloads a signed set of definitions into a staging folder and then moves it into the local
 * folder. After SetOption has stored the settings, Download verifies the manifest, splits its
 * files into unchanged and missing ones, fetches the missing ones on up to four threads and leaves
 * the result in pending_. Install takes pending_, adds copies of the unchanged files and renames
 * the whole set into place. stop_ is polled along the way so that Stop can end either step;
 * callbackLock_ serializes the callback and guards downloaded_.
 */
#include "Service.h"

#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"
#include "StringHelper/StringHelper.h"
#include "Transfer.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace UpdateService {

namespace {

using FileSystemHelper::Descriptor;

// Staging lies inside the local folder, so Install can rename from it without crossing a file
// system. Manifest::Parse refuses names that begin with this text, so no listed file can land here
// by its name.
const char* const PartialFolder = ".partial";
const char* const ManifestName = "manifest.json";
const char* const SignatureName = "manifest.json.sig";
constexpr std::size_t CopyChunk = 1 << 20;

// Folder options arrive as null-terminated UTF-16, unlike the server address, which is a narrow
// string. The caller has already ruled out null.
boost::filesystem::path PathOption(const void* value) {
    return boost::filesystem::path(
        StringHelper::ToNarrow(StringHelper::FromUtf16(static_cast<const char16_t*>(value))));
}

// The definitions trust anchor: a setting of its own, else the file beside this library in the engine folder.
boost::filesystem::path TrustAnchorFile() {
    const char* setting = std::getenv("CORVANE_DEFINITIONS_TRUST_ANCHOR");
    // A variable that is set but empty counts as not set.
    if (setting && *setting) return setting;
    Dl_info information{};
    if (::dladdr(reinterpret_cast<void*>(&TrustAnchorFile), &information) == 0 || !information.dli_fname) return {};
    return boost::filesystem::path(information.dli_fname).parent_path() / "DefinitionsTrustAnchor.pem";
}

// A folder below a held one, never reached through a link; made first when asked.
Descriptor OpenFolderAt(int parent, const std::string& name, bool create) {
    // An existing entry is no error, since several workers may need the same subfolder at once.
    // Whether it really is a folder and not a link is settled by the flags of the open below.
    if (create && ::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) return Descriptor();
    return Descriptor(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Descriptor OpenFolder(const boost::filesystem::path& folder) {
    return Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A manifest name's folder (the held one itself for a name of one component) and its last component.
std::pair<Descriptor, std::string> Parent(int folder, const std::string& name, bool create) {
    const std::size_t slash = name.find('/');
    // The held folder is duplicated so that the result is a descriptor of its own in both cases.
    // For "sub/a.bin" the result is the folder "sub" and the name "a.bin"; without create, a
    // missing "sub" gives an invalid descriptor, which callers must check.
    if (slash == std::string::npos) return {Descriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), name};
    return {OpenFolderAt(folder, name.substr(0, slash), create), name.substr(slash + 1)};
}

// A write may take only part of the bytes, so the loop moves on by what was written. An
// interrupted call is repeated; a result of 0 counts as failure, since repeating it might never
// end.
bool WriteAll(int file, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A plain file's bytes, at most limit of them; false for anything else.
bool ReadSmallFile(int folder, const char* name, std::size_t limit, std::string& bytes) {
    // O_NONBLOCK keeps the open from hanging on a named pipe; the type check on the open
    // descriptor then turns such an entry away.
    const Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > limit)
        return false;
    bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(file.Get(), &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // The size was taken once, above. A file that has since become shorter reaches its end
        // here and fails instead of returning a tail of zero bytes.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// O_EXCL means the file must not exist yet, so callers unlink the name first. That way the bytes
// go into a new file and not through a link or into an old one.
Descriptor CreateFileAt(int folder, const std::string& name) {
    return Descriptor(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

std::int32_t WriteNewFile(int folder, const std::string& name, const std::string& bytes) {
    ::unlinkat(folder, name.c_str(), 0);
    // Synced before success is reported, because Install renames the file into place next and the
    // content should be on disk by then.
    const Descriptor file = CreateFileAt(folder, name);
    if (file.Get() < 0 || !WriteAll(file.Get(), bytes.data(), bytes.size()) || ::fsync(file.Get()) != 0)
        return BD_UPD_ERROR_DISK;
    return 0;
}

}  // namespace

std::int32_t Service::SetOption(std::int32_t option, const void* value) {
    switch (option) {
        case BD_UPD_ConnectTimeout:
        case BD_UPD_IOTimeout: {
            // A null pointer, zero or a negative timeout is refused and the earlier value stays.
            if (!value || *static_cast<const std::int32_t*>(value) <= 0) return BD_UPD_ERROR_OPTION;
            (option == BD_UPD_ConnectTimeout ? connectTimeout_ : ioTimeout_) = *static_cast<const std::int32_t*>(value);
            return 0;
        }
        case BD_UPD_Server:
            if (!value) return BD_UPD_ERROR_OPTION;
            // A new transfer is set up: a Stop of an earlier one (or of none) does not carry over to it.
            stop_ = false;
            // Trailing slashes are cut because Download and DownloadFile add "/" and the name
            // themselves. An address of slashes alone becomes empty, which Download refuses.
            server_ = static_cast<const char*>(value);
            while (!server_.empty() && server_.back() == '/') server_.pop_back();
            return 0;
        case BD_UPD_Callback:
            // Null is allowed here and turns the reports off; Callback then answers 0.
            callback_ = reinterpret_cast<BDUpdateCallbackFunction>(const_cast<void*>(value));
            return 0;
        case BD_UPD_CallbackCtx:
            context_ = const_cast<void*>(value);
            return 0;
        case BD_UPD_UseVersionId:
            return value ? 0 : BD_UPD_ERROR_OPTION;
        case BD_UPD_UsePatches:
            if (!value) return BD_UPD_ERROR_OPTION;
            usePatches_ = *static_cast<const bool*>(value);
            return 0;
        case BD_UPD_OriginalFolder:
        case BD_UPD_Local_Path:
            if (!value) return BD_UPD_ERROR_OPTION;
            (option == BD_UPD_Local_Path ? localFolder_ : originalFolder_) = PathOption(value);
            return 0;
    }
    return BD_UPD_ERROR_OPTION;
}

// The lock keeps the workers' calls from overlapping and stays held while the callback runs. The
// callback must therefore not start anything on this service that reports in turn, such as
// Download; Stop takes no lock and can be called from inside it.
std::int32_t Service::Callback(std::int32_t event, void* data) {
    std::lock_guard<std::mutex> lock(callbackLock_);
    return callback_ ? callback_(event, data, context_) : 0;
}

std::int32_t Service::Download() {
    // The stop flag is not reset here: a Stop that came just before the download began must end it. It is reset
    // when the next transfer is set up (its server address), so a Stop while nothing runs stops no later run.
    pending_.reset();
    if (server_.empty() || localFolder_.empty() || !localFolder_.is_absolute()) return BD_UPD_ERROR_OPTION;
    Transfer transfer(connectTimeout_, ioTimeout_, stop_);

    auto pending = std::make_unique<Pending>();
    // Builds a receiver that appends to text until the total would pass 1 MiB, then answers with
    // the given error. The two uses differ only in that error: an oversized signature counts as
    // untrusted, an oversized manifest as bad.
    const auto capped = [](std::string& text, std::int32_t tooLarge) {
        return [&text, tooLarge](const char* bytes, std::size_t size) -> std::int32_t {
            if (text.size() + size > Manifest::MaximumBytes) return tooLarge;
            text.append(bytes, size);
            return 0;
        };
    };
    std::int32_t status =
        transfer.Get(server_ + "/" + ManifestName, capped(pending->manifestText, BD_UPD_ERROR_BAD_MANIFEST));
    if (status != 0) return status;
    status = transfer.Get(server_ + "/" + SignatureName, capped(pending->signature, BD_UPD_ERROR_UNTRUSTED_MANIFEST));
    // A manifest without a signature is not trusted, whatever else is wrong with the server.
    if (status == BD_UPD_ERROR_HTTP_BASE - 404) return BD_UPD_ERROR_UNTRUSTED_MANIFEST;
    if (status != 0) return status;
    // The signature covers the exact bytes received, so it is checked before any of them is
    // parsed.
    if (!DigitalSignatureHelper::Signature::VerifyBytes(pending->manifestText, pending->signature, TrustAnchorFile()))
        return BD_UPD_ERROR_UNTRUSTED_MANIFEST;
    const std::optional<Manifest> manifest = Manifest::Parse(pending->manifestText);
    if (!manifest) return BD_UPD_ERROR_BAD_MANIFEST;
    // Done before the local folder is touched, so an older manifest leaves everything there as it
    // was.
    status = CheckOriginalSequence(*manifest);
    if (status != 0) return status;

    const Descriptor local = FileSystemHelper::Folder::Create(localFolder_, 0755);
    if (local.Get() < 0) return BD_UPD_ERROR_DISK;
    // What an interrupted run left; removed without following links.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(localFolder_ / PartialFolder, ignored);
    const Descriptor partial = OpenFolderAt(local.Get(), PartialFolder, true);
    if (partial.Get() < 0) return BD_UPD_ERROR_DISK;

    // An original folder that is not set or cannot be opened is no error: each file then counts as
    // missing and is downloaded.
    const Descriptor original = OpenFolder(originalFolder_);
    std::uint64_t total = 0;
    std::vector<ManifestFile> missing;
    for (const ManifestFile& file : manifest->files) {
        if (stop_) return BD_UPD_STOPPED;
        if (usePatches_ && original.Get() >= 0 && IsUnchanged(original.Get(), file)) {
            pending->unchanged.push_back(file);
        } else {
            missing.push_back(file);
            // Only missing files count towards the announced total, so it matches what Received
            // adds up to when all of them have arrived.
            total += file.size;
        }
    }
    Callback(BD_UPD_EVENT_UPD_TOTAL_UPDATE_SIZE, &total);

    status = DownloadFiles(missing, partial.Get(), *pending);
    if (status != 0) return status;

    std::int32_t differing = static_cast<std::int32_t>(missing.size());
    Callback(BD_UPD_EVENT_UPD_NR_FILES_TO_INSTALL, &differing);
    // Handed over only after each missing file has arrived and been checked. After a failed
    // Download pending_ stays empty and Install refuses to run.
    pending_ = std::move(pending);
    // Nothing new is not nothing to do: the local folder must still hold the whole set, since another database
    // of the same component may bring new files, and then this folder becomes the one in use. The updater does
    // not install a database without new files, so the unchanged files are put in place now.
    if (differing == 0) return Install();
    return 0;
}

std::int32_t Service::DownloadFiles(const std::vector<ManifestFile>& missing, int partial, Pending& pending) {
    {
        std::lock_guard<std::mutex> lock(callbackLock_);
        downloaded_ = 0;
    }
    // Several transfers at once: hashing and writing a file costs more than receiving it, and one transfer would
    // leave the other cores idle.
    std::atomic<std::size_t> next{0};
    // failed tells the other workers to give up, and failure keeps the first error. It starts at
    // 0, and the exchange succeeds only while it is still 0, so later errors do not replace it.
    std::atomic<bool> failed{false};
    std::atomic<std::int32_t> failure{0};
    std::mutex listLock;
    const auto work = [&] {
        try {
            Transfer transfer(connectTimeout_, ioTimeout_, stop_, &failed);
            for (;;) {
                // The atomic increment hands out each index once, so no two workers write the same
                // file.
                const std::size_t index = next++;
                if (index >= missing.size() || stop_ || failed) return;
                const ManifestFile& file = missing[index];
                // The callback receives a pointer to writable characters, so it gets a copy and
                // the manifest entry stays as it is.
                std::string name = file.name;
                Callback(BD_UPD_EVENT_FILE_NAME, &name[0]);
                for (;;) {
                    std::uint64_t received = 0;
                    const std::int32_t status = DownloadFile(transfer, partial, file, received);
                    if (status == 0) break;
                    {
                        // The bytes of a failed attempt were already added by Received. Taking
                        // them off again keeps a retry from counting twice: after 300 of 1000
                        // bytes and a full second attempt the sum grows by 1000, not 1300.
                        std::lock_guard<std::mutex> lock(callbackLock_);
                        downloaded_ -= received;
                    }
                    // Another attempt needs a transient error and an answer of 1 from the
                    // callback; without a callback the answer is 0 and the file fails at once.
                    if (status == BD_UPD_STOPPED || !Transfer::IsTransient(status) ||
                        Callback(BD_UPD_EVENT_RETRY_DOWNLOAD, nullptr) != 1) {
                        std::int32_t none = 0;
                        // A transfer that ended because another worker failed reports a stop too.
                        // That is not recorded, so the error that began it is the one returned.
                        // The error is stored before failed is set, so a worker that sees the flag
                        // cannot hide it.
                        if (status != BD_UPD_STOPPED || !failed) failure.compare_exchange_strong(none, status);
                        failed = true;
                        return;
                    }
                }
                std::lock_guard<std::mutex> lock(listLock);
                pending.downloaded.push_back(file);
            }
        } catch (const std::exception&) {
            // An exception that left a thread's function would end the process, so it is turned
            // into an error here.
            std::int32_t none = 0;
            failure.compare_exchange_strong(none, BD_UPD_ERROR_DISK);
            failed = true;
        }
    };
    // The calling thread is one of the workers: ten files use three new threads and this one, a
    // single file uses no new thread, and an empty list does nothing and returns 0.
    const std::size_t count = std::min<std::size_t>(4, missing.size());
    std::vector<std::thread> transfers;
    for (std::size_t index = 1; index < count; ++index) transfers.emplace_back(work);
    if (count > 0) work();
    for (std::thread& transfer : transfers) transfer.join();
    // A stop makes the workers return without recording an error, so it has to be asked for here;
    // otherwise an incomplete set would pass as success.
    if (stop_) return BD_UPD_STOPPED;
    return failure.load();
}

// The sum is updated and reported under one lock, so the reported values follow the order of the
// updates. It calls callback_ directly because Callback would lock the same mutex again, and it
// passes a copy so that the counter itself cannot be changed.
void Service::Received(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(callbackLock_);
    downloaded_ += bytes;
    std::uint64_t sum = downloaded_;
    if (callback_) callback_(BD_UPD_EVENT_UPD_DOWNLOADED_SIZE, &sum, context_);
}

std::int32_t Service::DownloadFile(Transfer& transfer, int partial, const ManifestFile& file, std::uint64_t& received) {
    auto parent = Parent(partial, file.name, true);
    if (parent.first.Get() < 0) return BD_UPD_ERROR_DISK;
    // A retry starts the file afresh.
    ::unlinkat(parent.first.Get(), parent.second.c_str(), 0);
    const Descriptor target = CreateFileAt(parent.first.Get(), parent.second);
    if (target.Get() < 0) return BD_UPD_ERROR_DISK;

    Sha256 hash;
    const std::int32_t status = transfer.Get(server_ + "/" + file.name, [&](const char* bytes, std::size_t count) {
        // Checked before writing, so a server that sends more than the manifest's size cannot fill
        // the disk. With size 100 and 90 received, a piece of 20 is refused whole.
        if (received + count > file.size) return static_cast<std::int32_t>(BD_UPD_ERROR_FILE_MISMATCH);
        if (!WriteAll(target.Get(), bytes, count)) return static_cast<std::int32_t>(BD_UPD_ERROR_DISK);
        hash.Update(bytes, count);
        // Kept in step with downloaded_: the caller subtracts exactly this number when the attempt
        // fails.
        received += count;
        Received(count);
        return static_cast<std::int32_t>(0);
    });
    if (status != 0) return status;
    // The receiver catches only what is too long; a transfer that ended early is caught here by
    // its size, and altered content by its digest.
    if (received != file.size || hash.Final() != file.sha256) return BD_UPD_ERROR_FILE_MISMATCH;
    if (::fsync(target.Get()) != 0) return BD_UPD_ERROR_DISK;
    return 0;
}

// Compares the size first, which spares reading a file that cannot match, and then the SHA-256 of
// the content. Whatever cannot be opened or read counts as changed and is downloaded.
bool Service::IsUnchanged(int original, const ManifestFile& file) const {
    const auto parent = Parent(original, file.name, false);
    if (parent.first.Get() < 0) return false;
    const Descriptor present(
        ::openat(parent.first.Get(), parent.second.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (present.Get() < 0 || ::fstat(present.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) != file.size)
        return false;
    Sha256 hash;
    std::string buffer(CopyChunk, '\0');
    for (;;) {
        // The file then lands among the missing ones, but the stop checks in Download and
        // DownloadFiles end the run before it is fetched.
        if (stop_) return false;
        const ssize_t got = ::read(present.Get(), &buffer[0], buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        hash.Update(buffer.data(), static_cast<std::size_t>(got));
    }
    return hash.Final() == file.sha256;
}

std::int32_t Service::CheckOriginalSequence(const Manifest& manifest) const {
    const Descriptor original = OpenFolder(originalFolder_);
    std::string text;
    // With no readable manifest in the original folder there is nothing to compare with, so a
    // first installation passes.
    if (original.Get() < 0 || !ReadSmallFile(original.Get(), ManifestName, Manifest::MaximumBytes, text)) return 0;
    const std::optional<Manifest> installed = Manifest::Parse(text);
    // Only a lower number is refused: with 7 installed, 6 fails while 7 and 8 pass. The same
    // manifest can thus be used again to fill another local folder.
    if (installed && manifest.sequence < installed->sequence) return BD_UPD_ERROR_OLDER_MANIFEST;
    return 0;
}

std::int32_t Service::Install() {
    if (!pending_) return BD_UPD_ERROR_OPTION;
    // Taken out of the member at once, so a download can be installed only once. After a failure
    // or a stop, or after a Download that already installed by itself, another Install needs a new
    // Download.
    const std::unique_ptr<Pending> pending = std::move(pending_);
    const Descriptor local = OpenFolder(localFolder_);
    const Descriptor partial = local.Get() < 0 ? Descriptor() : OpenFolderAt(local.Get(), PartialFolder, false);
    if (partial.Get() < 0) return BD_UPD_ERROR_DISK;

    // The unchanged files are copied into the staging folder first, checked again on the way: the original
    // folder could have changed since the download compared them.
    if (!pending->unchanged.empty()) {
        const Descriptor original = OpenFolder(originalFolder_);
        if (original.Get() < 0) return BD_UPD_ERROR_DISK;
        std::string buffer(CopyChunk, '\0');
        for (const ManifestFile& file : pending->unchanged) {
            if (stop_) return BD_UPD_STOPPED;
            const auto from = Parent(original.Get(), file.name, false);
            const auto to = Parent(partial.Get(), file.name, true);
            if (from.first.Get() < 0 || to.first.Get() < 0) return BD_UPD_ERROR_DISK;
            const Descriptor source(
                ::openat(from.first.Get(), from.second.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat status {};
            if (source.Get() < 0 || ::fstat(source.Get(), &status) != 0 || !S_ISREG(status.st_mode))
                return BD_UPD_ERROR_DISK;
            ::unlinkat(to.first.Get(), to.second.c_str(), 0);
            const Descriptor target = CreateFileAt(to.first.Get(), to.second);
            if (target.Get() < 0) return BD_UPD_ERROR_DISK;
            // The digest is taken from the same bytes that are written, so the check below is
            // about the copy and not about an earlier reading of the source.
            Sha256 hash;
            std::uint64_t size = 0;
            for (;;) {
                if (stop_) return BD_UPD_STOPPED;
                const ssize_t got = ::read(source.Get(), &buffer[0], buffer.size());
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return BD_UPD_ERROR_DISK;
                if (got == 0) break;
                if (!WriteAll(target.Get(), buffer.data(), static_cast<std::size_t>(got))) return BD_UPD_ERROR_DISK;
                hash.Update(buffer.data(), static_cast<std::size_t>(got));
                size += static_cast<std::uint64_t>(got);
            }
            if (size != file.size || hash.Final() != file.sha256) return BD_UPD_ERROR_FILE_MISMATCH;
            if (::fsync(target.Get()) != 0) return BD_UPD_ERROR_DISK;
        }
    }
    // The received text is written as it came. Text() would lay out the JSON anew, and the
    // signature would no longer match the bytes.
    if (WriteNewFile(partial.Get(), SignatureName, pending->signature) != 0 ||
        WriteNewFile(partial.Get(), ManifestName, pending->manifestText) != 0)
        return BD_UPD_ERROR_DISK;

    // Into place, the manifest and its signature last: a folder with a manifest is a complete one.
    std::vector<std::string> names;
    // The order of this list is the order of the renames. For "a.bin" and "sub/b.bin" it becomes
    // those two, then the signature, then the manifest.
    for (const auto* list : {&pending->downloaded, &pending->unchanged})
        for (const ManifestFile& file : *list) names.push_back(file.name);
    names.push_back(SignatureName);
    names.push_back(ManifestName);
    std::vector<std::string> subfolders;
    for (const std::string& name : names) {
        if (stop_) return BD_UPD_STOPPED;
        const auto from = Parent(partial.Get(), name, false);
        // The subfolder may not exist in the local folder yet, so it is made here; in staging it
        // must already be there.
        const auto to = Parent(local.Get(), name, true);
        if (from.first.Get() < 0 || to.first.Get() < 0) return BD_UPD_ERROR_DISK;
        // A rename replaces an existing file in one step, so a reader sees either the old file or
        // the new one. Files moved before a later failure or stop stay in place.
        if (::renameat(from.first.Get(), from.second.c_str(), to.first.Get(), to.second.c_str()) != 0)
            return BD_UPD_ERROR_DISK;
        const std::size_t slash = name.find('/');
        if (slash != std::string::npos) subfolders.push_back(name.substr(0, slash));
    }
    // Syncing a folder makes the renames into it last through a crash. A subfolder with several
    // files appears several times; the second sync does no harm, and the second removal of its
    // staging folder fails unnoticed.
    for (const std::string& subfolder : subfolders) {
        const Descriptor folder = OpenFolderAt(local.Get(), subfolder, false);
        if (folder.Get() < 0 || ::fsync(folder.Get()) != 0) return BD_UPD_ERROR_DISK;
        ::unlinkat(partial.Get(), subfolder.c_str(), AT_REMOVEDIR);
    }
    // This removes only an empty folder, so it also fails when something is left in staging. The
    // sync then covers the renames at the top level, the manifest's among them.
    if (::unlinkat(local.Get(), PartialFolder, AT_REMOVEDIR) != 0 || ::fsync(local.Get()) != 0)
        return BD_UPD_ERROR_DISK;
    // A stop that arrives this late is still reported as one, although the set is already in
    // place.
    return stop_ ? BD_UPD_STOPPED : 0;
}

// Only sets the flag and does not wait: Download or Install returns once it reaches its next
// check. The flag stays set until a server address is given again.
std::int32_t Service::Stop() {
    stop_ = true;
    return 0;
}

}  // namespace UpdateService
