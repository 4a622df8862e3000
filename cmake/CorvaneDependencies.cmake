# Every outside dependency is found here once; components only link the imported targets.

find_package(Threads REQUIRED)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS
    filesystem system thread date_time chrono timer regex program_options locale iostreams)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED)
# The definitions download (the vendor update library stand-in).
find_package(CURL REQUIRED)
include(GoogleTest)

find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(GSOAPSSL REQUIRED IMPORTED_TARGET gsoapssl++)
pkg_check_modules(CLAMAV REQUIRED IMPORTED_TARGET libclamav)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
# The session bus client (the tray icon and its menu).
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
find_program(CORVANE_SOAPCPP2 soapcpp2 REQUIRED)

find_path(MIMETIC_INCLUDE_DIR mimetic/mimetic.h REQUIRED)
find_library(MIMETIC_LIBRARY mimetic REQUIRED)
if(NOT TARGET Corvane::mimetic)
    add_library(Corvane::mimetic UNKNOWN IMPORTED)
    set_target_properties(Corvane::mimetic PROPERTIES
        IMPORTED_LOCATION "${MIMETIC_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${MIMETIC_INCLUDE_DIR}")
endif()
