# Runs the known-good list generator on lists made here: well-formed rows must
# pass, and each kind of malformed row must fail with a message naming the
# line and field, writing no table.
#   cmake -DGENERATOR=<path> -DWORK_DIR=<dir> -P known_good_generator_rejects.cmake

set(header "code\tcrc32\tromSize\ttitle\n")
set(good "AWRP\t5F35977E\t8388608\tAdvance Wars (Europe)\n")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_generator.cmake)

run_generator(good "${header}${good}BPEE\t1F1C08FB\t16777216\tPokemon - Emerald Version (USA, Europe)\n" TRUE "")
run_generator(bad_header "code\tcrc\tromSize\ttitle\n${good}" FALSE ":1: the first line must be")
run_generator(short_code "${header}${good}AWR\t5F35977E\t8388608\tT\n" FALSE ":3: code \"AWR\" is not a game code")
run_generator(bad_crc "${header}AWRP\t5F35977G\t8388608\tT\n" FALSE ":2: crc32 \"5F35977G\" is not 8 hexadecimal digits")
run_generator(zero_size "${header}AWRP\t5F35977E\t0\tT\n" FALSE ":2: romSize \"0\" is not a byte count")
run_generator(huge_size "${header}AWRP\t5F35977E\t67108864\tT\n" FALSE ":2: romSize \"67108864\" is not a byte count")
run_generator(no_title "${header}AWRP\t5F35977E\t8388608\t\n" FALSE ":2: title is empty")
run_generator(missing_field "${header}AWRP\t5F35977E\t8388608\n" FALSE ":2: expected 4 tab-separated fields, found 3")
run_generator(repeated "${header}${good}${good}" FALSE ":3: code, crc32 and romSize repeat an earlier row")
