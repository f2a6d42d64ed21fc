# Settings of the build: endpoints, TLS names, the update store and the trusted manifest key.
# There is no configuration file and no command-line option in the app; a release build passes
# its own values with -D.
set(NORVALE_DESK_HOST "127.0.0.1" CACHE STRING "Host of the desk service")
set(NORVALE_DESK_PORT "9700" CACHE STRING "Port of the desk service")
set(NORVALE_DESK_TLS_NAME "desk.norvale.test" CACHE STRING "TLS name of the desk service")
set(NORVALE_IDENTITY_HOST "127.0.0.1" CACHE STRING "Host of the identity service")
set(NORVALE_IDENTITY_PORT "9500" CACHE STRING "Port of the identity service")
set(NORVALE_IDENTITY_TLS_NAME "keyvane.norvale.test" CACHE STRING "TLS name of the identity service")
# The app's version is the project's; its build number is one more setting. Both reach the app
# identity, the bundle's Info.plist and the update manifest's comparisons from here alone.
set(NORVALE_BUILD_NUMBER "10" CACHE STRING "Build number of the app (a whole number that grows with every release)")
set(NORVALE_APP_CHANNEL "Beta" CACHE STRING "Release channel shown beside the version")
if(NOT NORVALE_BUILD_NUMBER MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "NORVALE_BUILD_NUMBER must be a whole number above 0, not '${NORVALE_BUILD_NUMBER}'")
endif()

# A development build trusts its own CA for the update store and makes its own update keys; a
# release build (CMAKE_BUILD_TYPE Release) trusts the system alone and must be given real keys.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(norvale_dev_default OFF)
else()
  set(norvale_dev_default ON)
endif()
option(NORVALE_DEV_BUILD "Development build: dev CA and dev update keys" ${norvale_dev_default})

# The update store is reached by address and verified by its TLS name, so that it works on a
# fresh machine without a hosts entry.
set(NORVALE_UPDATE_MANIFEST_URL "https://127.0.0.1:9443/manifest.json"
    CACHE STRING "Address of the signed update manifest")
set(NORVALE_UPDATE_TLS_NAME "updates.norvale.test"
    CACHE STRING "Name the update store's certificate must carry when its host is an address")
set(NORVALE_MANIFEST_KEY_ID "apps-1" CACHE STRING "Key id of the trusted manifest key")
set(NORVALE_MANIFEST_PUBLIC_KEY "REPLACE_WITH_APPS_1_ED25519_PUBLIC_KEY_BASE64"
    CACHE STRING "Trusted Ed25519 manifest key, base64 of the 32 raw bytes")
set(NORVALE_BUNDLE_KEY_ID "bundle-1" CACHE STRING "Key id of the trusted bundle-signing key")
set(NORVALE_BUNDLE_PUBLIC_KEY "REPLACE_WITH_BUNDLE_ED25519_PUBLIC_KEY_BASE64"
    CACHE STRING "Trusted Ed25519 bundle-signing key (Linux bundle signature), base64 of the 32 raw bytes")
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

# A development build signs manifests and bundles with keys of its own, made on first use beside
# the dev PKI; a key given with -D wins. The private keys never leave the build tree.
set(NORVALE_UPDATE_KEYS_DIR "${NORVALE_PKI_DIR}/update")
if(NORVALE_DEV_BUILD)
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/dev-update-keys" "${NORVALE_UPDATE_KEYS_DIR}"
                  RESULT_VARIABLE keys_result)
  if(NOT keys_result EQUAL 0)
    message(FATAL_ERROR "scripts/dev-update-keys failed")
  endif()
  foreach(kind MANIFEST BUNDLE)
    string(TOLOWER ${kind} name)
    if(NORVALE_${kind}_PUBLIC_KEY MATCHES "^REPLACE_WITH_")
      file(READ "${NORVALE_UPDATE_KEYS_DIR}/${name}-signing-key.pub" dev_key)
      string(STRIP "${dev_key}" dev_key)
      set(NORVALE_${kind}_PUBLIC_KEY "${dev_key}")
    endif()
  endforeach()
  set(NORVALE_UPDATE_TRUSTS_DEV_CA true)
else()
  foreach(kind MANIFEST BUNDLE)
    if(NORVALE_${kind}_PUBLIC_KEY MATCHES "^REPLACE_WITH_")
      message(FATAL_ERROR "A release build needs its own NORVALE_${kind}_PUBLIC_KEY (base64 of an Ed25519 "
                          "public key); the placeholder would refuse every update.")
    endif()
  endforeach()
  set(NORVALE_UPDATE_TRUSTS_DEV_CA false)
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/norvale/build_settings.h @ONLY)
add_library(norvale_settings INTERFACE)
target_include_directories(norvale_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
