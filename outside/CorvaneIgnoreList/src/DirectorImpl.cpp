/*
 * Builds the object graph of the ignore list: one signals object and one open database, handed to
 * both lists, after which the accessors only give out the pointers made here.
 */
#include "DirectorImpl.h"

#include <utility>

namespace CorvaneIgnoreList {
namespace Detail {

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : DirectorImpl(std::move(parameters), Database::DefaultPath()) {}

// Members initialise in the header's order, so `signals_` and `database_` must stay declared
// before the two lists that receive them.
DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters, const boost::filesystem::path& path)
    : parameters_(std::move(parameters)),
      signals_(DllHelper::Create<SignalsImpl>()),
      database_(std::make_shared<Database>(path)),
      excludeExtensions_(DllHelper::Create<ExcludeListImpl<ExtensionList>>(database_, signals_)),
      excludePaths_(DllHelper::Create<ExcludePathsImpl>(database_, signals_)) {}

boost::intrusive_ptr<IExcludeExtensions> DirectorImpl::ExcludeExtensions() { return excludeExtensions_; }
boost::intrusive_ptr<IExcludePaths> DirectorImpl::ExcludePaths() { return excludePaths_; }
boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

}  // namespace Detail
}  // namespace CorvaneIgnoreList
