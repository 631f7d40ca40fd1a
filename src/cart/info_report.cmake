# The Info report over the board: cartridge decoding plus the device link.
# Kept apart from kavo_cart, which stays text only; the window's main tab and
# kavo-cli both link it.
add_library(kavo_info_report STATIC info_report.h info_report.cpp)
target_include_directories(kavo_info_report PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kavo_info_report
    PUBLIC kavo_cart Qt5::Core
    PRIVATE kavo_device kavo_warnings)
