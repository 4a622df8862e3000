#include "WindowsSentrivoDbHelper.h"

#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

}  // namespace

boost::filesystem::path WindowsSentrivoDbHelper::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "WscStatus.db";
}

boost::shared_ptr<sqlitepp::session> WindowsSentrivoDbHelper::OpenSession() {
    boost::shared_ptr<sqlitepp::session> session;
    try {
        session = boost::make_shared<sqlitepp::session>(DatabasePath().string());
        session->exec("create table if not exists WscStatus(registered_product string)");
    } catch (const std::exception& failure) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::WindowsSentrivoDbHelper::OpenSession",
                             Logger::LevelError, StringHelper::ToWide(failure.what()));
    }
    return session;
}

bool WindowsSentrivoDbHelper::IsProductRegistered(WscProduct::Enum product) {
    try {
        const boost::shared_ptr<sqlitepp::session> session = OpenSession();
        if (!session) return false;
        std::wstring registered;
        sqlitepp::statement statement(*session);
        statement << "select registered_product from WscStatus where registered_product == :product",
            sqlitepp::into(registered), sqlitepp::use(WscProduct::ToString(product));
        return statement.exec();
    } catch (const std::exception& failure) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::WindowsSentrivoDbHelper::IsProductRegistered",
                             Logger::LevelError, StringHelper::ToWide(failure.what()));
        return false;
    }
}

void WindowsSentrivoDbHelper::SaveRegistration(WscProduct::Enum product) {
    if (IsProductRegistered(product)) return;
    try {
        const boost::shared_ptr<sqlitepp::session> session = OpenSession();
        if (!session) return;
        sqlitepp::statement statement(*session);
        statement << "insert into WscStatus (registered_product) values(:product)",
            sqlitepp::use(WscProduct::ToString(product));
        statement.exec();
    } catch (const std::exception& failure) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::WindowsSentrivoDbHelper::SaveRegistration",
                             Logger::LevelError, StringHelper::ToWide(failure.what()));
    }
}

}  // namespace CorvaneServiceKernel
