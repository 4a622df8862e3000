#include "DirectorImpl.h"

#include "Logger/Log.h"

namespace CorvaneIgnoreList {
namespace Detail {

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)),
      excludeExtensions_(DllHelper::Create<ExcludeListImpl<IExcludeExtensions>>(L"exclude extensions")),
      excludePaths_(DllHelper::Create<ExcludeListImpl<IExcludePaths>>(L"exclude paths")) {}

boost::intrusive_ptr<IExcludeExtensions> DirectorImpl::ExcludeExtensions() { return excludeExtensions_; }
boost::intrusive_ptr<IExcludePaths> DirectorImpl::ExcludePaths() { return excludePaths_; }

}  // namespace Detail
}  // namespace CorvaneIgnoreList
