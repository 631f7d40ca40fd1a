# Shared by the checks of the build-time table generators (run with cmake -P).
# run_generator(NAME CONTENT EXPECT_OK EXPECT_MESSAGE) writes
# ${GENERATOR_PREFIX}CONTENT as WORK_DIR/NAME.tsv and runs GENERATOR on it: a
# good list must give a table; a bad one must fail with a message matching
# EXPECT_MESSAGE and write no table.

function(run_generator name content expect_ok expect_message)
    file(WRITE ${WORK_DIR}/${name}.tsv "${GENERATOR_PREFIX}${content}")
    execute_process(
        COMMAND ${GENERATOR} ${WORK_DIR}/${name}.tsv ${WORK_DIR}/${name}.cpp
        RESULT_VARIABLE result
        ERROR_VARIABLE message)
    if(expect_ok)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${name}: rejected a good list: ${message}")
        endif()
        if(NOT EXISTS ${WORK_DIR}/${name}.cpp)
            message(FATAL_ERROR "${name}: no table written")
        endif()
        return()
    endif()
    if(result EQUAL 0)
        message(FATAL_ERROR "${name}: accepted a malformed list")
    endif()
    if(NOT message MATCHES "${expect_message}")
        message(FATAL_ERROR "${name}: message \"${message}\" does not match \"${expect_message}\"")
    endif()
    if(EXISTS ${WORK_DIR}/${name}.cpp)
        message(FATAL_ERROR "${name}: a table was written despite the error")
    endif()
endfunction()
