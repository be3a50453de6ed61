# What a script may call of the engine, checked by compiling one: every line
# of the fixture marked "// refused" (an engine-side operation) must fail to
# compile with only the public folder on the include path, and no other line
# may fail, so the fixture itself stays sound.
#
#   cmake -DROOT=<source root> -DCXX=<compiler> [-DCXX_ID=GNU|Clang] -DFIXTURE=<file.cpp> -P script_reach.cmake
cmake_minimum_required(VERSION 3.22)
get_filename_component(name "${FIXTURE}" NAME)

# Each refused line is expected to be reported, so none may be cut off.
if(CXX_ID MATCHES "Clang")
  set(all_errors -ferror-limit=0)
else()
  set(all_errors -fmax-errors=0)
endif()
execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${all_errors} -I "${ROOT}/engine/include" "${FIXTURE}"
                RESULT_VARIABLE status ERROR_VARIABLE out OUTPUT_VARIABLE out2)
string(APPEND out "${out2}")

set(failed "")
string(REGEX MATCHALL "${name}:[0-9]+:[0-9]+: (fatal )?error" errors "${out}")
foreach(e IN LISTS errors)
  string(REGEX MATCH ":([0-9]+):" _ "${e}")
  list(APPEND failed "${CMAKE_MATCH_1}")
endforeach()

file(STRINGS "${FIXTURE}" lines)
set(n 0)
set(reachable "")
set(refused "")
foreach(line IN LISTS lines)
  math(EXPR n "${n} + 1")
  string(STRIP "${line}" line)
  if(line MATCHES "// refused$")
    list(APPEND refused ${n})
    if(NOT n IN_LIST failed)
      string(REGEX REPLACE "[ \t]*// refused$" "" line "${line}")
      string(APPEND reachable "\n  ${name}:${n}: ${line}")
    endif()
  endif()
endforeach()
set(unexpected "")
foreach(n IN LISTS failed)
  if(NOT n IN_LIST refused)
    list(APPEND unexpected ${n})
  endif()
endforeach()

if(NOT refused)
  message(FATAL_ERROR "${name} marks no line as refused")
endif()
if(unexpected OR (status AND NOT errors))
  message(FATAL_ERROR "${name} does not compile where it should (lines ${unexpected}):\n${out}")
endif()
if(reachable)
  message(FATAL_ERROR "a script can call what only the engine may:${reachable}")
endif()
