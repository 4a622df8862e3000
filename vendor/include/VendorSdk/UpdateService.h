#pragma once

// The engine vendor's update library ("BDUpdateServiceCom.dll"): downloads one definitions database from a
// definitions server into a local folder, taking unchanged files from the previous folder, and installs it.
// C++ only: the service object is an abstract class whose virtual operations are called in this order.

#include <cstdint>

// Options, set with SetOption before a download. The value argument is a pointer to the value, except for the
// callback and its context, which are passed themselves.
enum BDUpdateOption : std::int32_t {
    BD_UPD_ConnectTimeout = 13,   // const std::int32_t*: seconds to wait for a connection
    BD_UPD_IOTimeout = 14,        // const std::int32_t*: seconds a transfer may go without receiving a byte
    BD_UPD_Server = 600,          // const char*: the database's address, "http://host[:port]/path"
    BD_UPD_Callback = 602,        // BDUpdateCallbackFunction itself
    BD_UPD_CallbackCtx = 603,     // the context handed to every callback, itself
    BD_UPD_UseVersionId = 605,    // const bool*
    BD_UPD_UsePatches = 615,      // const bool*: take unchanged files from the original folder
    BD_UPD_OriginalFolder = 697,  // const char16_t*: the folder of the installed definitions
    BD_UPD_Local_Path = 699,      // const char16_t*: the folder the new definitions are built in
};

// Events the callback receives, with their data.
enum BDUpdateEvent : std::int32_t {
    BD_UPD_EVENT_NO_UPDATE = 30,
    BD_UPD_EVENT_FILE_NAME = 40,                // const char*: the file being downloaded (UTF-8)
    BD_UPD_EVENT_UPD_TOTAL_UPDATE_SIZE = 60,    // const std::uint64_t*: the bytes to download
    BD_UPD_EVENT_UPD_DOWNLOADED_SIZE = 70,      // const std::uint64_t*: the bytes downloaded so far
    BD_UPD_EVENT_RETRY_DOWNLOAD = 80,           // no data; answer 1 to try the file again, 0 to give up
    BD_UPD_EVENT_RETRY_CONNECT = 81,            // not sent by this library
    BD_UPD_EVENT_RETRY_INSTALL = 82,            // not sent by this library
    BD_UPD_EVENT_UPD_NR_FILES_TO_INSTALL = 90,  // const std::int32_t*: files that differ from the original folder
};

// Statuses. Errors are negative, in ranges by cause.
enum BDUpdateStatus : std::int32_t {
    BD_UPD_OK = 0,
    BD_UPD_STOPPED = -2200,
    BD_UPD_ERROR_OPTION = -2001,           // an unknown option, an unusable value, an install without a download
    BD_UPD_ERROR_TRANSPORT_BASE = -10000,  // minus the transfer library's error code
    BD_UPD_ERROR_HTTP_BASE = -20000,       // minus the HTTP status
    BD_UPD_ERROR_UNTRUSTED_MANIFEST = -30001,
    BD_UPD_ERROR_FILE_MISMATCH = -30002,  // a file's size or SHA-256 differs from the manifest
    BD_UPD_ERROR_BAD_MANIFEST = -30003,
    BD_UPD_ERROR_OLDER_MANIFEST = -30004,
    BD_UPD_ERROR_DISK = -30005,
};

typedef std::int32_t (*BDUpdateCallbackFunction)(std::int32_t event, void* data, void* context);

class __attribute__((visibility("default"))) BDUpdateServiceInterface {
  public:
    // 0, or BD_UPD_ERROR_OPTION.
    virtual std::int32_t SetOption(std::int32_t option, const void* value) = 0;
    // Fetches the database into the local folder's staging area; 0, BD_UPD_STOPPED or an error.
    virtual std::int32_t Download() = 0;
    // Puts the downloaded database in place in the local folder; 0 only once every file and the folder are on
    // disk. BD_UPD_STOPPED or an error otherwise.
    virtual std::int32_t Install() = 0;
    // Makes a download or install under way return BD_UPD_STOPPED. Callable from any thread at any time.
    virtual std::int32_t Stop() = 0;

  protected:
    virtual ~BDUpdateServiceInterface() = default;
};

extern "C" {
// A new service object, or null.
__attribute__((visibility("default"))) void* BDUpdSdkCreate();
// 0, or -1 for a null object.
__attribute__((visibility("default"))) std::int32_t BDUpdSdkDestroy(BDUpdateServiceInterface* service);
}
