# Runs the known-good list generator on lists made here: well-formed rows must
# pass, and each kind of malformed row must fail with a message naming the
# line and field, writing no table.
#   cmake -DGENERATOR=<path> -DWORK_DIR=<dir> -P known_good_generator_rejects.cmake

set(header "system\tcode\tsize\tcrc32\tsha1\ttitle\n")
set(sha "0123456789abcdef0123456789abcdef01234567")
set(good "gba\tAWRP\t8388608\t5F35977E\t${sha}\tAdvance Wars (Europe)\n")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_generator.cmake)

run_generator(good "${header}${good}gb\t\t65536\tCAFE0D2B\t${sha}\tT (Japan)\ngbc\t\t65536\tCAFE0D2C\t${sha}\tU\n" TRUE "")
run_generator(bad_header "system\tcode\tsize\tcrc32\ttitle\n${good}" FALSE ":1: the first line must be")
run_generator(bad_system "${header}${good}nes\t\t65536\tCAFE0D2B\t${sha}\tT\n" FALSE ":3: system \"nes\" is not gb, gbc or gba")
run_generator(short_code "${header}${good}gba\tAWR\t8388608\t5F35977F\t${sha}\tT\n" FALSE ":3: code \"AWR\" is not a GBA game code")
run_generator(gb_code "${header}gb\tAWRP\t65536\t5F35977F\t${sha}\tT\n" FALSE ":2: code \"AWRP\" is not a GBA game code")
run_generator(bad_crc "${header}gba\tAWRP\t8388608\t5F35977G\t${sha}\tT\n" FALSE ":2: crc32 \"5F35977G\" is not 8 hexadecimal digits")
run_generator(short_sha "${header}gba\tAWRP\t8388608\t5F35977E\t0123\tT\n" FALSE ":2: sha1 \"0123\" is not 40 hexadecimal digits")
run_generator(zero_size "${header}gba\tAWRP\t0\t5F35977E\t${sha}\tT\n" FALSE ":2: size \"0\" is not a byte count")
run_generator(huge_size "${header}gba\tAWRP\t67108864\t5F35977E\t${sha}\tT\n" FALSE ":2: size \"67108864\" is not a byte count")
run_generator(no_title "${header}gba\tAWRP\t8388608\t5F35977E\t${sha}\t\n" FALSE ":2: title is empty")
run_generator(missing_field "${header}gba\tAWRP\t8388608\t5F35977E\t${sha}\n" FALSE ":2: expected 6 tab-separated fields, found 5")
run_generator(repeated "${header}${good}gb\t\t8388608\t5F35977E\t${sha}\tOther\n" FALSE ":3: size and crc32 repeat an earlier row")
