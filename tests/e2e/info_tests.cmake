# The Info command end to end: a main tab on the offscreen platform against
# the emulated board.
if(TARGET kavo_ui)
    add_executable(kavo_e2e_info ${CMAKE_CURRENT_LIST_DIR}/info_test.cpp)
    set_target_properties(kavo_e2e_info PROPERTIES AUTOMOC ON)
    target_link_libraries(kavo_e2e_info PRIVATE
        kavo_ui kavo_test_support Qt5::Test Qt5::Widgets kavo_warnings)
    add_test(NAME e2e.info COMMAND kavo_e2e_info)
    set_tests_properties(e2e.info PROPERTIES
        LABELS e2e
        TIMEOUT 120
        ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
