# check_layering.cmake -- the layering rule, read from the compiler's dependency files: only
# platform/ includes SDL or OpenAL, and only platform/ and engine/ include the GL's headers. A
# header that comes in through another header counts as well, so the rule holds for everything
# a source includes, however deep.
#   cmake -DTREE=BUILD_DIR -DSOURCE=SOURCE_DIR [-DOBJECTS=DIR] -P check_layering.cmake
# reads every *.o.d file of the build folder (a Makefile tree writes one beside each object;
# Ninja consumes them), or only those under OBJECTS. The probes of tests/layering are left out of
# a whole-tree check: their faults are on purpose. Ends with an error naming, for each source
# that breaks the rule, the first forbidden header it brought in.
cmake_minimum_required(VERSION 3.20)
if(NOT TREE OR NOT SOURCE)
  message(FATAL_ERROR "check_layering: TREE and SOURCE are needed")
endif()
if(OBJECTS)
  file(GLOB_RECURSE depfiles ${OBJECTS}/*.o.d)
else()
  file(GLOB_RECURSE depfiles ${TREE}/*.o.d)
  list(FILTER depfiles EXCLUDE REGEX "/layering_[a-z_]+\\.dir/")
endif()
if(NOT depfiles)
  message(FATAL_ERROR "check_layering: no dependency files under ${TREE}${OBJECTS}")
endif()

# The straight-GL floor that the frame benchmarks measure the engine against draws with the GL
# itself.
set(gl_floor bench/race_vs_synthetic.cpp bench/shared/drawing_record.cpp)

set(faults 0)
foreach(depfile ${depfiles})
  file(READ ${depfile} text)
  string(REPLACE "\\\n" " " text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" items "${text}")
  list(POP_FRONT items object)
  list(POP_FRONT items source)
  file(RELATIVE_PATH where ${SOURCE} ${source})
  if(where MATCHES "^platform/")
    continue()
  endif()
  set(forbidden "/(SDL2|AL)/[^/]+$")
  set(rule "only platform/ includes SDL and OpenAL")
  if(NOT where MATCHES "^engine/" AND NOT where IN_LIST gl_floor)
    set(forbidden "/(SDL2|AL|GL)/[^/]+$")
    set(rule "only platform/ includes SDL and OpenAL, only platform/ and engine/ the GL")
  endif()
  # The compiler lists the headers in the order it opened them: the first forbidden one is the
  # one the source's own includes brought in, the others come with it.
  set(found)
  foreach(header ${items})
    if(header MATCHES "${forbidden}")
      list(APPEND found ${header})
    endif()
  endforeach()
  if(found)
    list(LENGTH found n)
    list(GET found 0 first)
    math(EXPR n "${n} - 1")
    message("layering: ${where} includes ${first} and ${n} more of its kind (${rule})")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
list(LENGTH depfiles count)
if(faults GREATER 0)
  message(FATAL_ERROR "layering: ${faults} of ${count} objects include what they may not")
endif()
message("layering: ${count} objects, no forbidden include")
