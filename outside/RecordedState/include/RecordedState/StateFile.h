#pragma once

#include <boost/filesystem/path.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace RecordedState {

// A JSON document in the data folder's Options folder that records the state of something the suite would
// change on the host. Several processes may change one document at once (the service and the registrar), so
// every change reads, changes and replaces the whole document under an exclusive lock on a companion lock file.
// The Options folder is the service's; nothing here creates it.
//
// A document that cannot be parsed is moved aside to "<name>.damaged" (logged) and the change starts from an
// empty document, so a damaged file neither blocks the state nor is lost.
class StateFile {
  public:
    // component names the library in its log lines.
    StateFile(std::wstring component, const std::string& fileName);

    // Applies the change and writes the document back. Throws ExceptionHelper::Exception (with the error) when
    // the document cannot be locked, read or written; the document is then unchanged.
    void Update(const std::function<void(nlohmann::json&)>& change) const;

    // The document as it is now; an empty object when there is none. Throws as Update does.
    nlohmann::json Read() const;

    const boost::filesystem::path& Path() const { return path_; }

  private:
    nlohmann::json Load() const;

    std::wstring component_;
    boost::filesystem::path path_;
};

}  // namespace RecordedState
