/*
 * Looks up one value in the partner XML file: it parses the file, runs an XPath query for the key
 * and copies out one attribute. Each failure ends in an empty string, so a caller cannot tell a
 * missing file from an empty value.
 */
#include "CorvaneClient/CorvaneUpdaterKernel/PartnerParametersReader.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>

#include <pugixml.hpp>

#include <cstring>

namespace CorvaneUpdaterKernel {

namespace {

const char* const Function = "CorvaneUpdaterKernel::PartnerParametersReader::Get";

void LogError(const std::wstring& message) {
    CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), Function, Logger::LevelError, message);
}

}  // namespace

boost::filesystem::path PartnerParametersReader::FilePath() {
    return CorvaneCommon::DataFolder() / "Options" / "Partner.xml";
}

std::wstring PartnerParametersReader::Get(const std::wstring& key) {
    try {
        const boost::filesystem::path path = FilePath();
        boost::system::error_code error;
        const boost::filesystem::file_status status = boost::filesystem::status(path, error);
        // Any status error, such as a folder that may not be searched, is treated and logged like
        // a missing file.
        if (error || status.type() == boost::filesystem::file_not_found) {
            LogError(L"Partner config not found. Path=" + path.wstring());
            return std::wstring();
        }
        pugi::xml_document document;
        // load_file reports a parse error in its result instead of throwing, so the handlers below
        // do not see it.
        if (!document.load_file(path.c_str())) return std::wstring();

        // The key goes into the expression as it is: the program only asks for fixed keys.
        const std::string expression = "//value[@name='" + StringHelper::ToNarrow(key) + "']";
        // For the key "partner" the expression is //value[@name='partner'], which matches at any
        // depth.
        const pugi::xpath_node found = document.select_node(expression.c_str());
        const pugi::xml_node element = found.node();
        // Without a match the node is null and tests false.
        if (!element || found.attribute()) return std::wstring();
        for (const pugi::xml_attribute attribute : element.attributes())
            if (std::strcmp(attribute.name(), "data") == 0) return StringHelper::ToWide(attribute.value());
        return std::wstring();
    } catch (const boost::bad_lexical_cast& error) {
        LogError(StringHelper::ToWide(error.what()));
    } catch (const pugi::xpath_exception& error) {
        // Thrown by select_node when the expression does not parse.
        LogError(StringHelper::ToWide(error.what()));
    } catch (...) {
        // Takes whatever the two handlers above do not, such as a failed allocation, so that it
        // does not reach the caller.
        LogError(StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    return std::wstring();
}

}  // namespace CorvaneUpdaterKernel
