# HeaderWeight.cmake: preprocesses one header as a source of a layer would and
# fails when it comes to more than LIMIT lines, printing the figure either way.
#   cmake -DCOMPILER=c++ -DROOT=<layer include root> -DHEADER=engine/core/World.h -DLIMIT=40000 -P HeaderWeight.cmake
file(WRITE ${WORK}/probe.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -E -std=c++20 -DGLM_FORCE_XYZW_ONLY -I${ROOT} ${WORK}/probe.cpp
                OUTPUT_VARIABLE preprocessed ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} does not preprocess against ${ROOT}: ${errors}")
endif()
string(REGEX MATCHALL "\n" newlines "${preprocessed}")
list(LENGTH newlines lines)
message(STATUS "${HEADER}: ${lines} preprocessed lines (at most ${LIMIT})")
if(lines GREATER LIMIT)
    message(FATAL_ERROR "${HEADER} preprocesses to ${lines} lines, more than ${LIMIT}: name what it only passes on, and include what it uses in the sources")
endif()
