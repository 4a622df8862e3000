# The one place that knows the install tree. It matches the product's layout: the kernel loads module
# libraries from the host program's folder, and the modules derive the engine folders from the service
# program's folder ("..\..\Antimalware Engine\3.0.129.0").

set(CORVANE_INSTALL_ROOT "${CMAKE_BINARY_DIR}/install")
set(CORVANE_INSTALL_DIR "${CORVANE_INSTALL_ROOT}/Corvane/11")

set(CORVANE_ENGINE_FOLDERS
    "Antimalware Engine/3.0.129.0"
    "Antispam Engine/2.4.4263.0"
    "Online Threats Engine/3.0.1.23"
    "AVC Engine/3.11.12293.0")
set(CORVANE_ANTIMALWARE_ENGINE_DIR "${CORVANE_INSTALL_ROOT}/Antimalware Engine/3.0.129.0")
set(CORVANE_ANTISPAM_ENGINE_DIR "${CORVANE_INSTALL_ROOT}/Antispam Engine/2.4.4263.0")
set(CORVANE_ONLINE_THREATS_ENGINE_DIR "${CORVANE_INSTALL_ROOT}/Online Threats Engine/3.0.1.23")
set(CORVANE_AVC_ENGINE_DIR "${CORVANE_INSTALL_ROOT}/AVC Engine/3.11.12293.0")

file(MAKE_DIRECTORY "${CORVANE_INSTALL_DIR}")
foreach(engine IN LISTS CORVANE_ENGINE_FOLDERS)
    foreach(location loc1 loc2 loc3)
        file(MAKE_DIRECTORY "${CORVANE_INSTALL_ROOT}/${engine}/definitions/${location}")
    endforeach()
endforeach()

# The installed-product data the suite queries in place of the installer's product database.
string(TIMESTAMP CORVANE_INSTALL_DATE "%Y%m%d" UTC)
configure_file("${CMAKE_SOURCE_DIR}/cmake/InstalledProducts.json.in" "${CORVANE_INSTALL_DIR}/InstalledProducts.json"
    @ONLY)

# Where the web services are. The build names hosts under .invalid, so an installation sends nothing anywhere
# until its packaging names real hosts.
configure_file("${CMAKE_SOURCE_DIR}/cmake/WebServices.json.in" "${CORVANE_INSTALL_DIR}/WebServices.json" COPYONLY)

# The product edition code the kernel and the statistics module send to the maker's services (2: the edition this
# build is).
set(CORVANE_PRODUCT_EDITION 2 CACHE STRING "Product edition code sent to the web services")
