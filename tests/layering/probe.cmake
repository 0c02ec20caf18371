# probe.cmake -- builds one layering probe and runs the dependency check on its object alone, as
# a source of the folder AS (game, player...):
#   cmake -DTREE=BUILD_DIR -DSOURCE=SOURCE_DIR -DPROBE=TARGET -DAS=FOLDER -P probe.cmake
# What the build or the check says is printed; the test's expected output tells which it must be.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target ${PROBE}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message("${out}")
  message(FATAL_ERROR "the probe does not compile")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DTREE=${TREE} -DSOURCE=${SOURCE}
                        -DOBJECTS=${TREE}/tests/CMakeFiles/${PROBE}.dir -DAS=${AS}
                        -P ${SOURCE}/cmake/check_layering.cmake
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE checked)
message("${out}")
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the dependency check refuses the probe")
endif()
