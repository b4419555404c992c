# Installing ORVEL on a Linux desktop: the executable, its menu entry, its icons, its AppStream
# metadata, and the Debian package built from the same rules (cpack, `make paquet`).
if(NOT TARGET orvel)
  return()  # nothing to install without the window
endif()

include(GNUInstallDirs)

set(ORVEL_IDENTIFIANT fr.orvel.app)

set(ORVEL_DONNEES_INSTALLATION ${CMAKE_SOURCE_DIR}/installation)
set(ORVEL_ICONE_SVG ${ORVEL_DONNEES_INSTALLATION}/${ORVEL_IDENTIFIANT}.svg)
set(ORVEL_TAILLES_ICONE 16 24 32 48 64 128 256 512)

# The PNG icons are rendered from the one SVG at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ORVEL_ICONES_PNG)
foreach(taille IN LISTS ORVEL_TAILLES_ICONE)
  set(png ${CMAKE_BINARY_DIR}/icones/${taille}/${ORVEL_IDENTIFIANT}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icones/${taille}
    COMMAND ${RSVG_CONVERT} --width ${taille} --height ${taille} --output ${png} ${ORVEL_ICONE_SVG}
    DEPENDS ${ORVEL_ICONE_SVG}
    COMMENT "Rendering the ${taille} px icon")
  list(APPEND ORVEL_ICONES_PNG ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${taille}x${taille}/apps)
endforeach()

# Two of them are embedded, for a window whose icon theme lacks ours (run from the build folder).
set(ORVEL_ICONES_XML ${CMAKE_BINARY_DIR}/genere/icones.gresource.xml)
file(WRITE ${ORVEL_ICONES_XML}.tmp
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/fr/orvel/app/icones\">\n"
  "    <file alias=\"64.png\">64/${ORVEL_IDENTIFIANT}.png</file>\n"
  "    <file alias=\"256.png\">256/${ORVEL_IDENTIFIANT}.png</file>\n"
  "  </gresource>\n</gresources>\n")
configure_file(${ORVEL_ICONES_XML}.tmp ${ORVEL_ICONES_XML} COPYONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/genere/icones-ressources.c
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${CMAKE_BINARY_DIR}/icones --generate-source
          --c-name orvel_icones --target=${CMAKE_BINARY_DIR}/genere/icones-ressources.c
          ${ORVEL_ICONES_XML}
  DEPENDS ${ORVEL_ICONES_PNG} ${ORVEL_ICONES_XML}
  COMMENT "Embedding the window icon")
target_sources(orvel PRIVATE ${CMAKE_BINARY_DIR}/genere/icones-ressources.c)

install(TARGETS orvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVEL_ICONE_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ORVEL_DONNEES_INSTALLATION}/${ORVEL_IDENTIFIANT}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVEL_DONNEES_INSTALLATION}/${ORVEL_IDENTIFIANT}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Only the package carries this file: it tells the updater to leave updates to the package manager.
install(FILES ${ORVEL_DONNEES_INSTALLATION}/installe-par-paquet
        DESTINATION ${CMAKE_INSTALL_DATADIR}/orvel COMPONENT paquet EXCLUDE_FROM_ALL)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ORVEL")
set(CPACK_PACKAGE_CONTACT "ORVEL <contact@orvel.fr>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Évaluations par compétences pour les enseignants de DN MADE")
set(CPACK_PACKAGE_DESCRIPTION "ORVEL tient le référentiel de compétences de chaque mention du DN MADE, \
l'établissement et ses promotions, des évaluations notées sur des échelles de niveaux, la progression \
des étudiants, et produit des classeurs et des documents. Les données restent dans un coffre chiffré.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://orvel.fr")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${ORVEL_SORTIE_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name at run time by the direct exchange, so no library dependency shows them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad (>= 1.20), gstreamer1.0-nice")
# Everything installed by default, plus the package's own marker.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};paquet;/")
include(CPack)
