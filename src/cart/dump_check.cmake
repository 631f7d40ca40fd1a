# Dump checks and the known-good GB, GBC and GBA dump list, part of kavo_cart.
# The list is compiled in from data/known-good.tsv by a generator that stops
# the build on a malformed row.
find_package(ZLIB REQUIRED)

add_executable(kavo_make_known_good
    tools/make_known_good.cpp tools/table_generator.cpp known_good_row.cpp)
target_include_directories(kavo_make_known_good PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kavo_make_known_good PRIVATE kavo_warnings)
set_target_properties(kavo_make_known_good PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

set(KAVO_KNOWN_GOOD_LIST ${PROJECT_SOURCE_DIR}/data/known-good.tsv)
set(KAVO_KNOWN_GOOD_TABLE ${CMAKE_CURRENT_BINARY_DIR}/known_good_table.cpp)
add_custom_command(
    OUTPUT ${KAVO_KNOWN_GOOD_TABLE}
    COMMAND kavo_make_known_good ${KAVO_KNOWN_GOOD_LIST} ${KAVO_KNOWN_GOOD_TABLE}
    DEPENDS kavo_make_known_good ${KAVO_KNOWN_GOOD_LIST}
    COMMENT "Compiling the known-good dump list"
    VERBATIM)

target_sources(kavo_cart PRIVATE
    known_good.h known_good.cpp known_good_row.h known_good_row.cpp tab_fields.h
    ${KAVO_KNOWN_GOOD_TABLE}
    dump_check.h dump_check.cpp
    declared_sizes.h declared_sizes.cpp)
# SHA-1 from nettle, which the device layer links already (kavo_cart is
# built for POSIX only).
target_link_libraries(kavo_cart PRIVATE ZLIB::ZLIB PkgConfig::NETTLE)

# The titles are one concatenated literal of a few hundred KiB: far past the
# 64 KiB the standard asks every compiler to take, well within what GCC and
# Clang take. One array without pointers is what keeps the table free of
# load-time relocations.
set_source_files_properties(${KAVO_KNOWN_GOOD_TABLE} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
