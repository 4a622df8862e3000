#include "Logger/LinesOnBehalf.h"

#include "Logger/LoggerHolder.h"

#include <boost/shared_ptr.hpp>

namespace Logger {

LinesOnBehalf::LinesOnBehalf(const LineOwner& owner) : LinesOnBehalf(&owner) {}

LinesOnBehalf::LinesOnBehalf(const LineOwner* owner) {
    const boost::shared_ptr<ILogger> logger = LoggerHolder::Instance().Get();
    if (!logger) return;
    logger_ = logger;
    hadOwner_ = logger->SwapThreadLineOwner(owner, &previous_);
}

LinesOnBehalf::~LinesOnBehalf() {
    if (const boost::shared_ptr<ILogger> logger = logger_.lock())
        logger->SwapThreadLineOwner(hadOwner_ ? &previous_ : nullptr, nullptr);
}

}  // namespace Logger
