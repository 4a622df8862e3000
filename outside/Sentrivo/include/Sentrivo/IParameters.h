#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"
#include "Sentrivo/IProductParameters.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace Sentrivo {

// What the security-center bridge is told before it makes its director. The three products are the firewall,
// the antivirus and the antispyware product, in that order; the suite names the last two alike.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;
    virtual boost::intrusive_ptr<IProductParameters> FirewallParameters() = 0;
    virtual boost::intrusive_ptr<IProductParameters> AntivirusParameters() = 0;
    virtual boost::intrusive_ptr<IProductParameters> AntispywareParameters() = 0;
    // The program that registers the products (the registrar names itself here).
    virtual void ProgramPath(const boost::filesystem::path& path) = 0;
};

}  // namespace Sentrivo
