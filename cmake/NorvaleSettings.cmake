# Settings of the build: endpoints, TLS names, the update store and the trusted manifest key.
# There is no configuration file and no command-line option in the app; a release build passes
# its own values with -D.
set(NORVALE_DESK_HOST "127.0.0.1" CACHE STRING "Host of the desk service")
set(NORVALE_DESK_PORT "9700" CACHE STRING "Port of the desk service")
set(NORVALE_DESK_TLS_NAME "desk.norvale.test" CACHE STRING "TLS name of the desk service")
set(NORVALE_IDENTITY_HOST "127.0.0.1" CACHE STRING "Host of the identity service")
set(NORVALE_IDENTITY_PORT "9500" CACHE STRING "Port of the identity service")
set(NORVALE_IDENTITY_TLS_NAME "keyvane.norvale.test" CACHE STRING "TLS name of the identity service")
set(NORVALE_UPDATE_MANIFEST_URL "https://updates.norvale.test:9443/manifest.json"
    CACHE STRING "Address of the signed update manifest")
set(NORVALE_MANIFEST_KEY_ID "apps-1" CACHE STRING "Key id of the trusted manifest key")
set(NORVALE_MANIFEST_PUBLIC_KEY "REPLACE_WITH_APPS_1_ED25519_PUBLIC_KEY_BASE64"
    CACHE STRING "Trusted Ed25519 manifest key, base64 of the 32 raw bytes")
set(NORVALE_PKI_DIR "${CMAKE_BINARY_DIR}/pki" CACHE PATH "Folder of the development PKI")
set(NORVALE_CA_FILE "${NORVALE_PKI_DIR}/ca.crt" CACHE FILEPATH
    "CA certificate that becomes the app asset assets/morvel-ca.crt")

# A development build makes its own private CA and server certificates on first use.
if(NORVALE_CA_FILE STREQUAL "${NORVALE_PKI_DIR}/ca.crt" AND NOT EXISTS "${NORVALE_CA_FILE}")
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/dev-pki" "${NORVALE_PKI_DIR}"
                  RESULT_VARIABLE pki_result)
  if(NOT pki_result EQUAL 0)
    message(FATAL_ERROR "scripts/dev-pki failed")
  endif()
endif()
if(NOT EXISTS "${NORVALE_CA_FILE}")
  message(FATAL_ERROR "NORVALE_CA_FILE does not exist: ${NORVALE_CA_FILE}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/norvale/build_settings.h @ONLY)
add_library(norvale_settings INTERFACE)
target_include_directories(norvale_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
