/*
 * Rethrows the exception being handled to sort it by type, boost first, since a type deriving from
 * both bases would otherwise lose its attached values.
 */
#include "ExceptionText.h"

#include <boost/exception/diagnostic_information.hpp>

#include <exception>

namespace MarkupFrame {
namespace Detail {

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const boost::exception& error) {
        return boost::diagnostic_information(error);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

}  // namespace Detail
}  // namespace MarkupFrame
