# Web-service clients: one hand-written contract header per service, turned into a proxy at build time.
#
# corvane_soap_contract(<target> HEADER <contract.h> NAMESPACE <Namespace>)
# Configures the contract header (its @VARIABLES@ are CMake settings, such as namespace URIs), runs soapcpp2 on it
# into the build tree and makes a position-independent archive <target> of the generated serializers and proxy,
# in the C++ namespace <Namespace>. The generated code is compiled without warnings and with the runtime
# library's own flags (through CorvaneSoap), which change the layout of the runtime's context.
set(CORVANE_SOAPCPP2_IMPORT "/usr/share/gsoap/import")
find_program(CORVANE_SOAPCPP2 soapcpp2 REQUIRED)

function(corvane_soap_contract name)
    cmake_parse_arguments(ARG "" "HEADER;NAMESPACE" "" ${ARGN})
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}_soap")
    file(MAKE_DIRECTORY "${out}")
    get_filename_component(header_name "${ARG_HEADER}" NAME)
    configure_file("${ARG_HEADER}" "${out}/${header_name}" @ONLY)
    # The proxy's file name carries the service name the contract declares.
    file(STRINGS "${ARG_HEADER}" service_line REGEX "^//gsoap [a-zA-Z0-9_]+ +service name:")
    string(REGEX REPLACE ".*service name: *([A-Za-z0-9_]+).*" "\\1" service "${service_line}")
    set(generated
        "${out}/${ARG_NAMESPACE}C.cpp"
        "${out}/${ARG_NAMESPACE}${service}Proxy.cpp")
    add_custom_command(OUTPUT ${generated}
        COMMAND ${CORVANE_SOAPCPP2} -C -i -x -w -L -2 -q${ARG_NAMESPACE} -p${ARG_NAMESPACE}
            -I${CORVANE_SOAPCPP2_IMPORT} -d${out} ${out}/${header_name} > /dev/null
        DEPENDS "${out}/${header_name}"
        COMMENT "Generating the ${ARG_NAMESPACE} web-service proxy"
        VERBATIM)
    add_library(${name} STATIC ${generated})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
    target_compile_options(${name} PRIVATE -w)
    target_include_directories(${name} SYSTEM PUBLIC "${out}")
    target_link_libraries(${name} PUBLIC CorvaneSoap)
endfunction()

# Namespace URIs of the services whose URIs are not fixed elsewhere; substituted into their contract headers.
set(CORVANE_NOTICE_SERVICE_NAMESPACE "http://notices.corvane.invalid/" CACHE STRING "Namespace URI of the notice service")
set(CORVANE_PROMO_SERVICE_NAMESPACE "http://ads.corvane.invalid/" CACHE STRING "Namespace URI of the promotion service")
set(CORVANE_PIN_SERVICE_NAMESPACE "http://pincode.corvane.invalid/" CACHE STRING "Namespace URI of the PIN mail-out service")
set(CORVANE_MALWARE_URLS_SERVICE_NAMESPACE "http://malwareurls.corvane.invalid/" CACHE STRING "Namespace URI of the malware-URL service")
set(CORVANE_SOAP_GUID_NAMESPACE "urn:corvane:types" CACHE STRING "Namespace URI of the guid type of the web services")
