# Runs the game-table generator on lists made here: a row whose fields just
# fit must pass, and a row one byte too wide in any field, or with a size that
# is not a byte count, must fail with a message naming the field and write no
# table.
#   cmake -DGENERATOR=<path> -DWORK_DIR=<dir> -P generator_rejects_wide_rows.cmake

set(header "title\tyear\tpublisher\tserial\tromSize\tsaveType\n")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(fill out width)
    string(REPEAT "x" ${width} text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Widths that still leave the closing zero byte: 139, 9, 29, 39, 9, 19.
fill(title 139)
fill(year 9)
fill(publisher 29)
fill(serial 39)
fill(save 19)
set(fitting "${title}\t${year}\t${publisher}\t${serial}\t999999999\t${save}\n")

set(GENERATOR_PREFIX "${header}")
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_generator.cmake)

run_generator(fits "${fitting}" TRUE "")

set(wide_title "${title}y\t${year}\t${publisher}\t${serial}\t4194304\t\n")
run_generator(wide_title "${fitting}${wide_title}" FALSE ":3: title is 140 bytes")
set(wide_year "T\t${year}y\tP\tS\t4194304\t\n")
run_generator(wide_year "${wide_year}" FALSE ":2: year is 10 bytes")
set(wide_publisher "T\t2001\t${publisher}y\tS\t4194304\t\n")
run_generator(wide_publisher "${wide_publisher}" FALSE ":2: publisher is 30 bytes")
set(wide_serial "T\t2001\tP\t${serial}y\t4194304\t\n")
run_generator(wide_serial "${wide_serial}" FALSE ":2: serial is 40 bytes")
set(wide_save "T\t2001\tP\tS\t4194304\t${save}y\n")
run_generator(wide_save "${wide_save}" FALSE ":2: saveType is 20 bytes")
run_generator(wide_rom_size "T\t2001\tP\tS\t1234567890\t\n" FALSE ":2: romSize is 10 bytes")
run_generator(zero_rom_size "T\t2001\tP\tS\t0\t\n" FALSE ":2: romSize \"0\" is not a byte count")
run_generator(missing_field "T\t2001\tP\tS\t4194304\n" FALSE ":2: expected 6 tab-separated fields, found 5")
