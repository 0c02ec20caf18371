# check_layering.cmake -- the layering rules, read from the compiler's dependency files. A header
# that comes in through another header counts as well, so the rules hold for everything a source
# includes, however deep:
# - only platform/ includes SDL or OpenAL, and only platform/ and engine/ the GL's headers;
# - nothing runs back up: platform/ includes only its own headers, player/ and engine/ their own
#   and platform/'s, game/ those and each other's. tools/, tests/ and bench/ may use them all.
#   cmake -DTREE=BUILD_DIR -DSOURCE=SOURCE_DIR [-DOBJECTS=DIR [-DAS=FOLDER]] -P check_layering.cmake
# reads every *.o.d file of the build folder (a Makefile tree writes one beside each object;
# Ninja consumes them), or only those under OBJECTS, whose sources are then taken for sources of
# FOLDER (game, player...) when AS is given: the probes of tests/layering stand for sources of
# those folders so. The probes are left out of a whole-tree check: their faults are on purpose.
# Ends with an error naming, for each source that breaks a rule, the first header it should not
# have brought in.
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

# The project's folders each folder may include from.
set(uses_platform platform)
set(uses_player player platform)
set(uses_engine engine platform)
set(uses_game game engine player platform)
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
  if(AS)
    get_filename_component(name ${source} NAME)
    set(where ${AS}/${name})
  endif()
  string(REGEX REPLACE "/.*" "" folder "${where}")

  if(folder STREQUAL "platform")
    set(system "")
  elseif(folder STREQUAL "engine" OR where IN_LIST gl_floor)
    set(system "/(SDL2|AL)/[^/]+$")
  else()
    set(system "/(SDL2|AL|GL)/[^/]+$")
  endif()
  set(own "")
  if(DEFINED uses_${folder})
    list(JOIN uses_${folder} "|" allowed)
    set(own "^(${allowed})/")
  endif()

  # The compiler lists the headers in the order it opened them: the first one that breaks a
  # rule is the one the source's own includes brought in, the others come with it.
  set(found)
  foreach(header ${items})
    if(system AND header MATCHES "${system}")
      list(APPEND found ${header})
    elseif(own)
      string(FIND "${header}" "${SOURCE}/" at)
      if(at EQUAL 0)
        file(RELATIVE_PATH inside ${SOURCE} ${header})
        if(NOT inside MATCHES "${own}")
          list(APPEND found ${inside})
        endif()
      endif()
    endif()
  endforeach()
  if(found)
    list(LENGTH found n)
    list(GET found 0 first)
    math(EXPR n "${n} - 1")
    if(NOT IS_ABSOLUTE "${first}")
      list(JOIN uses_${folder} "/, " allowed)
      set(rule "${folder}/ includes only from ${allowed}/")
    else()
      set(rule "only platform/ includes SDL and OpenAL, only platform/ and engine/ the GL")
    endif()
    message("layering: ${where} includes ${first} and ${n} more (${rule})")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
list(LENGTH depfiles count)
if(faults GREATER 0)
  message(FATAL_ERROR "layering: ${faults} of ${count} objects include what they may not")
endif()
message("layering: ${count} objects, no forbidden include")
