# The Info command end to end: a main tab on the offscreen platform against
# the emulated board, mounted through FUSE (label e2e) and, with the same
# table, held in memory under the device layer (label ui: no mount, fast).
add_executable(kavo_e2e_info ${CMAKE_CURRENT_LIST_DIR}/info_test.cpp)
set_target_properties(kavo_e2e_info PROPERTIES AUTOMOC ON)
target_link_libraries(kavo_e2e_info PRIVATE
    kavo_ui kavo_test_support kavo_memory_board Qt5::Test Qt5::Widgets kavo_warnings)
add_test(NAME e2e.info COMMAND kavo_e2e_info cartridge noBoard)
set_tests_properties(e2e.info PROPERTIES
    LABELS e2e
    TIMEOUT 120
    ENVIRONMENT QT_QPA_PLATFORM=offscreen)
add_test(NAME ui.info_in_memory COMMAND kavo_e2e_info cartridgeInMemory)
set_tests_properties(ui.info_in_memory PROPERTIES
    LABELS ui
    TIMEOUT 60
    ENVIRONMENT QT_QPA_PLATFORM=offscreen)
