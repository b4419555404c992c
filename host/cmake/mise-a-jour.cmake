# The updater's settings, fixed at build time, and its code in the command core.
set(ORVEL_MISE_A_JOUR_MANIFESTE "${ORVEL_ADRESSE_SITE}/versions/manifeste.json" CACHE STRING
    "Address of the release manifest (https)")
# No key by default: a build that has not been given the release key installs nothing.
set(ORVEL_MISE_A_JOUR_CLE "" CACHE STRING "Base64 line of the minisign public key that signs releases")
set(ORVEL_MISE_A_JOUR_PAGE "${ORVEL_ADRESSE_SITE}/telecharger" CACHE STRING
    "Release page opened when the package manager installed ORVEL")
foreach(adresse ORVEL_MISE_A_JOUR_MANIFESTE ORVEL_MISE_A_JOUR_PAGE)
  if(NOT ${adresse} MATCHES "^https://[^\"\\\\]+$")
    message(FATAL_ERROR "${adresse} must be an https address")
  endif()
endforeach()
if(NOT ORVEL_MISE_A_JOUR_CLE MATCHES "^([A-Za-z0-9+/]{56})?$")
  message(FATAL_ERROR "ORVEL_MISE_A_JOUR_CLE must be the Base64 line of a minisign public key")
endif()
# A test build reads the manifest's address, the key and the authority from the environment, so that
# a test can point the real window at its own loopback server. It never carries the release key.
if(ORVEL_MISE_A_JOUR_ESSAI)
  if(NOT ORVEL_MISE_A_JOUR_CLE STREQUAL "")
    message(FATAL_ERROR "ORVEL_MISE_A_JOUR_ESSAI is for test builds, which carry no release key")
  endif()
  set_source_files_properties(src/mise_a_jour/mise_a_jour.cpp PROPERTIES COMPILE_DEFINITIONS ORVEL_MISE_A_JOUR_ESSAI)
endif()
configure_file(src/mise_a_jour/configuration_mise_a_jour.hpp.in
               ${CMAKE_BINARY_DIR}/genere/configuration_mise_a_jour.hpp @ONLY)

pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
file(GLOB ORVEL_MISE_A_JOUR_SOURCES CONFIGURE_DEPENDS src/mise_a_jour/*.cpp)
target_sources(orvel-noyau PRIVATE ${ORVEL_MISE_A_JOUR_SOURCES})
target_link_libraries(orvel-noyau PUBLIC PkgConfig::SOUP)
