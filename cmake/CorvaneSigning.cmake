# The signatures of the installed programs. The service starts only programs the maker signed ("<file>.sig" beside
# each, checked against CorvaneTrustAnchor.pem in the install folder), so every program the build installs is signed
# after each link.
#
# By default each build folder makes its own throwaway authority and a signer named CORVANE_PUBLISHER_NAME
# (tools/CorvaneBuildSigner), kept in <build>/signing: outside the install tree, readable by its owner only, never
# committed. A real deployment names the maker's own signer with the three settings below, all or none.

set(CORVANE_SIGNING_KEY "" CACHE FILEPATH "The maker's code-signing key (PEM); empty: the build folder's own")
set(CORVANE_SIGNING_CERTIFICATE "" CACHE FILEPATH "The certificate of CORVANE_SIGNING_KEY (PEM)")
set(CORVANE_SIGNING_TRUST_ANCHOR "" CACHE FILEPATH
    "The authority certificates (PEM) installed as CorvaneTrustAnchor.pem")

if(CORVANE_SIGNING_KEY OR CORVANE_SIGNING_CERTIFICATE OR CORVANE_SIGNING_TRUST_ANCHOR)
    if(NOT (CORVANE_SIGNING_KEY AND CORVANE_SIGNING_CERTIFICATE AND CORVANE_SIGNING_TRUST_ANCHOR))
        message(FATAL_ERROR "CORVANE_SIGNING_KEY, CORVANE_SIGNING_CERTIFICATE and CORVANE_SIGNING_TRUST_ANCHOR are "
                            "set together or not at all")
    endif()
    set(CORVANE_BUILD_SIGNER OFF)
    set(CORVANE_SIGNER_KEY_FILE "${CORVANE_SIGNING_KEY}")
    set(CORVANE_SIGNER_CERTIFICATE_FILE "${CORVANE_SIGNING_CERTIFICATE}")
    set(CORVANE_SIGNER_ANCHOR_FILE "${CORVANE_SIGNING_TRUST_ANCHOR}")
else()
    set(CORVANE_BUILD_SIGNER ON)
    set(CORVANE_SIGNER_FOLDER "${CMAKE_BINARY_DIR}/signing")
    set(CORVANE_SIGNER_KEY_FILE "${CORVANE_SIGNER_FOLDER}/signer-key.pem")
    set(CORVANE_SIGNER_CERTIFICATE_FILE "${CORVANE_SIGNER_FOLDER}/signer-certificate.pem")
    set(CORVANE_SIGNER_ANCHOR_FILE "${CORVANE_SIGNER_FOLDER}/anchor.pem")
endif()

# corvane_sign_program(<target>)
# Signs the program after each link when it lands in the install tree.
function(corvane_sign_program name)
    get_target_property(output ${name} RUNTIME_OUTPUT_DIRECTORY)
    string(FIND "${output}/" "${CORVANE_INSTALL_ROOT}/" position)
    if(NOT position EQUAL 0)
        return()
    endif()
    add_dependencies(${name} CorvaneSigning)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND "$<TARGET_FILE:CorvaneBuildSigner>" --sign "$<TARGET_FILE:${name}>"
                --key "${CORVANE_SIGNER_KEY_FILE}" --certificate "${CORVANE_SIGNER_CERTIFICATE_FILE}"
        VERBATIM)
endfunction()
