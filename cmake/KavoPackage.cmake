# The Debian packages, built by CPack (scripts/package.sh):
#   kavo_<version>_amd64.deb        the window, kavo-cli, mapper scripts, translations
#   kavo-board_<version>_amd64.deb  the emulated board and the sample-cartridge maker
# Dependencies come from the libraries the binaries actually link, found by
# dpkg-shlibdeps (and the one library opened at run time, below); the private Squirrel copy in lib/kavo is part of the package
# and adds none.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavo)
set(CPACK_PACKAGE_VENDOR "Kavo Project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kavo Project <support@kavo.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program board)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kavo.example.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private folder as installed (dpkg-shlibdeps looks for it inside the
# package first), for the Squirrel libraries that need each other.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${KAVO_PRIVATE_LIB_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kavo)
# The boot preview's emulator library is opened, not linked, so no binary
# names it: its package (Debian's name for the shared object's name, e.g.
# libmgba.so.0.10 in libmgba0.10) is named here and joins what
# dpkg-shlibdeps finds.
if(KAVO_MGBA_SONAME MATCHES "^(lib.+)\\.so\\.(.+)$")
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
# A translated window without a font of Chinese and Japanese characters shows
# boxes, and without Qt's own translations its dialogs keep English buttons.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS
    "fonts-noto-cjk | fonts-wqy-microhei, qttranslations5-l10n")
# On purge, the translation a user copied beside the program (see the README).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/kavo/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "driver and dumper for a USB cartridge dump board
Kavo drives a USB cartridge dump board for Game Boy, Game Boy Color and
Game Boy Advance cartridges. It shows what cartridge is inserted, dumps
its ROM with checksums and a known-good check, backs up and restores its
save memory, and programs rewritable flash cartridges.
.
The package has the window (kavo), the command-line front end (kavo-cli)
and the memory-controller scripts both load.")

set(CPACK_DEBIAN_BOARD_PACKAGE_NAME kavo-board)
set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_BOARD_PACKAGE_DEPENDS fuse3)
set(CPACK_DEBIAN_BOARD_DESCRIPTION
    "emulated dump board for trying Kavo without hardware
kavo-board mounts a file system that behaves like Kavo's USB cartridge
dump board, with a GB/GBC, GBA or rewritable flash cartridge built from an
image file, so that Kavo can be tried and tested without the board.
kavo-make-cart writes sample cartridge images and save files for it.")

include(CPack)
cpack_add_component(program DISPLAY_NAME "Kavo" REQUIRED)
cpack_add_component(board DISPLAY_NAME "Emulated dump board" DISABLED)
