# Builds one include probe and checks the outcome: EXPECTED "builds", or
# "fails" because the compiler could not find HEADER, which the source tree
# has (any other failure is a fault of the probe, not a proof of the rule).
if(NOT EXISTS ${SOURCE_DIR}/${HEADER})
    message(FATAL_ERROR "${HEADER} is not in the source tree: the case proves nothing")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(EXPECTED STREQUAL "builds")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "including ${HEADER} should build, but:\n${output}")
    endif()
elseif(result EQUAL 0)
    message(FATAL_ERROR "including ${HEADER} built, but the layer may not reach it")
elseif(NOT output MATCHES "${header_pattern}[:']* (No such file or directory|file not found)")
    message(FATAL_ERROR "including ${HEADER} failed for another reason:\n${output}")
endif()
