# Installation layout and the Debian package.
#
# The program finds its mapper scripts and a chosen translation in the folder
# of its own executable (after symbolic links are resolved), so the programs
# live in one private folder, lib/kavo/, with mapper/ beside them, and bin/
# holds relative links into it. Squirrel 3.1 travels in the same folder and is
# found through the run path $ORIGIN/lib, so the installed program never depends
# on where, or whether, the system has it. (Its own subfolder lib/kavo/lib/
# keeps it out of the system's library folders, so no ldconfig is involved.)
#
# Components: "program" (the window, kavo-cli and everything they need) and
# "board" (the emulated board kavo-board and the sample-cartridge maker), each
# its own Debian package.

set(KAVO_PROGRAM_DIR lib/kavo)
set(KAVO_PRIVATE_LIB_DIR ${KAVO_PROGRAM_DIR}/lib)
set(KAVO_DATA_DIR share/kavo)
set(KAVO_DOC_DIR share/doc/kavo)
set(KAVO_APP_ID org.example.kavo)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged}/bin ${staged}/man ${staged}/doc/kavo ${staged}/doc/kavo-board)

# Programs that load mapper scripts or translations: in the private folder,
# linked from bin/.
# The build tree's programs carry the same run path: otherwise CMake pads theirs
# with empty entries to make room for the installed one, and an empty entry
# searches the current folder, where anyone could put a library for the
# program to load.
foreach(target kavo-cli kavo)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/lib" BUILD_WITH_INSTALL_RPATH ON)
    install(TARGETS ${target} RUNTIME DESTINATION ${KAVO_PROGRAM_DIR} COMPONENT program)
    file(CREATE_LINK ../${KAVO_PROGRAM_DIR}/${target} ${staged}/bin/${target} SYMBOLIC)
    install(FILES ${staged}/bin/${target} DESTINATION bin COMPONENT program)
endforeach()

# kavo-cli's picture commands, opened from the program's folder.
install(TARGETS kavo-cli-pictures LIBRARY DESTINATION ${KAVO_PROGRAM_DIR} COMPONENT program)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/mapper/ DESTINATION ${KAVO_PROGRAM_DIR}/mapper
        COMPONENT program FILES_MATCHING PATTERN "*.nut")

# The private Squirrel libraries, under the names the programs ask for (each
# link-time name is a link to its soname, which is a link to the real file).
foreach(library ${SQUIRREL_LINK_LIBRARIES})
    if(NOT IS_SYMLINK ${library})
        message(FATAL_ERROR "Expected ${library} to be a link to the library's soname")
    endif()
    file(READ_SYMLINK ${library} soname)
    get_filename_component(soname ${soname} NAME)
    file(REAL_PATH ${library} real_file)
    install(FILES ${real_file} DESTINATION ${KAVO_PRIVATE_LIB_DIR} RENAME ${soname}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT program)
endforeach()

# Every translation, where its presence does not switch the language; the one
# named by KAVO_TRANSLATION also beside the program, where it does.
foreach(language chs jpn)
    install(FILES ${CMAKE_BINARY_DIR}/translations/kavo_${language}.qm
            DESTINATION ${KAVO_DATA_DIR}/translations COMPONENT program)
endforeach()
if(KAVO_TRANSLATION)
    install(FILES ${CMAKE_BINARY_DIR}/translations/kavo_${KAVO_TRANSLATION}.qm
            DESTINATION ${KAVO_PROGRAM_DIR} COMPONENT program)
endif()

# Menu entry, icon and AppStream metadata.
install(FILES ${packaging}/kavo.desktop DESTINATION share/applications COMPONENT program)
install(FILES ${packaging}/${KAVO_APP_ID}.metainfo.xml DESTINATION share/metainfo
        COMPONENT program)
install(FILES ${packaging}/icons/kavo.svg DESTINATION share/icons/hicolor/scalable/apps
        COMPONENT program)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/kavo-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kavo.png
            COMPONENT program)
endforeach()
install(FILES ${packaging}/completion/kavo-cli DESTINATION share/bash-completion/completions
        COMPONENT program)

# Manual pages and the package's changelog are installed compressed, as
# Debian expects; -n keeps the compressed bytes free of time stamps.
find_program(KAVO_GZIP gzip REQUIRED)
function(kavo_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${KAVO_GZIP} -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
set(compressed "")
foreach(page kavo kavo-cli kavo-board kavo-make-cart)
    kavo_gzip(${packaging}/man/${page}.1 ${staged}/man/${page}.1.gz)
    list(APPEND compressed ${staged}/man/${page}.1.gz)
endforeach()
foreach(package kavo kavo-board)
    kavo_gzip(${packaging}/debian/changelog ${staged}/doc/${package}/changelog.gz)
    list(APPEND compressed ${staged}/doc/${package}/changelog.gz)
endforeach()
add_custom_target(kavo_install_files ALL DEPENDS ${compressed})

install(FILES ${staged}/man/kavo.1.gz ${staged}/man/kavo-cli.1.gz DESTINATION share/man/man1
        COMPONENT program)
install(FILES ${staged}/doc/kavo/changelog.gz ${packaging}/debian/copyright
        DESTINATION ${KAVO_DOC_DIR} COMPONENT program)

# The emulated board, for people without the real one (and for the tests of
# an installed Kavo). It loads nothing from its own folder.
if(TARGET kavo-board)
    install(TARGETS kavo-board RUNTIME DESTINATION bin COMPONENT board)
    install(FILES ${staged}/man/kavo-board.1.gz DESTINATION share/man/man1 COMPONENT board)
    install(FILES ${staged}/doc/kavo-board/changelog.gz ${packaging}/debian/copyright
            DESTINATION share/doc/kavo-board COMPONENT board)
endif()
if(TARGET kavo-make-cart)
    install(TARGETS kavo-make-cart RUNTIME DESTINATION bin COMPONENT board)
    install(FILES ${staged}/man/kavo-make-cart.1.gz DESTINATION share/man/man1 COMPONENT board)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/KavoPackage.cmake)
