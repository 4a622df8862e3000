#pragma once

#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneIgnoreList/IParameters.h"
#include "ExcludeListImpl.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneIgnoreList {
namespace Detail {

// The ignore list. The stand-in keeps its two lists in memory.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    boost::intrusive_ptr<IExcludeExtensions> ExcludeExtensions() override;
    boost::intrusive_ptr<IExcludePaths> ExcludePaths() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<ExcludeListImpl<IExcludeExtensions>> excludeExtensions_;
    const boost::intrusive_ptr<ExcludeListImpl<IExcludePaths>> excludePaths_;
};

}  // namespace Detail
}  // namespace CorvaneIgnoreList
