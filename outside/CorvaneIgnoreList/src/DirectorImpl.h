#pragma once

#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneIgnoreList/IParameters.h"
#include "Database.h"
#include "ExcludeListImpl.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace CorvaneIgnoreList {
namespace Detail {

// The ignore list: two lists of exclusions in one database. The lists and the signals object live as long as
// the last holder of any of them; the database stays open until the last list goes.
class DirectorImpl : public IDirector {
  public:
    // Opens the database in the data folder's Options (or at `path`). Throws ExceptionHelper::Exception when it
    // cannot be used, so the kernel goes on without the module and the file stays as it was.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    DirectorImpl(boost::intrusive_ptr<IParameters> parameters, const boost::filesystem::path& path);

    boost::intrusive_ptr<IExcludeExtensions> ExcludeExtensions() override;
    boost::intrusive_ptr<IExcludePaths> ExcludePaths() override;
    boost::intrusive_ptr<ISignals> Signals() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const std::shared_ptr<Database> database_;
    const boost::intrusive_ptr<ExcludeListImpl<ExtensionList>> excludeExtensions_;
    const boost::intrusive_ptr<ExcludePathsImpl> excludePaths_;
};

}  // namespace Detail
}  // namespace CorvaneIgnoreList
