# Reads the export manifest (qv_exports.h) for CMake, so that version
# scripts and test stubs come from the same lists as the C and C++ code.
#
# surpio_qv_read_exports(<names-var> <params-var>)
#   Sets <names-var> to the 214 export names in binding order and
#   <params-var> to their parameter lists without the parentheses
#   (for example "void* item, int32_t index, double* value"), index for index.
#   Stops the configure step when the count differs from the header's
#   SURPIO_QV_EXPORT_COUNT.
#
# surpio_qv_write_version_script(<file> [<extra name>...])
#   Writes a linker version script that exports GetLibGUID, the 214 exports
#   and any extra names given, and hides everything else.

set(SURPIO_QV_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/qv_exports.h CACHE INTERNAL "")

function(surpio_qv_read_exports namesVar paramsVar)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SURPIO_QV_MANIFEST})
  file(READ ${SURPIO_QV_MANIFEST} text)
  # One logical text: join continued lines, drop comments.
  string(REGEX REPLACE "\\\\\n" " " text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCH "#define SURPIO_QV_EXPORT_COUNT ([0-9]+)" unused "${text}")
  set(expected ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "[^A-Za-z0-9_]X\\([A-Za-z]+, *\\([^()]*\\)\\)" entries "${text}")
  set(names "")
  set(params "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^.X\\(([A-Za-z]+), *\\(([^()]*)\\)\\)$" "\\1" name "${entry}")
    string(REGEX REPLACE "^.X\\(([A-Za-z]+), *\\(([^()]*)\\)\\)$" "\\2" param "${entry}")
    string(REGEX REPLACE " +" " " param "${param}")
    string(STRIP "${param}" param)
    list(APPEND names ${name})
    list(APPEND params "${param}")
  endforeach()
  list(LENGTH names count)
  if(expected STREQUAL "" OR NOT count EQUAL expected)
    message(FATAL_ERROR "read ${count} exports from ${SURPIO_QV_MANIFEST}, expected '${expected}'")
  endif()
  set(${namesVar} ${names} PARENT_SCOPE)
  set(${paramsVar} ${params} PARENT_SCOPE)
endfunction()

function(surpio_qv_write_version_script file)
  surpio_qv_read_exports(names params)
  set(lines "    GetLibGUID;\n")
  foreach(name IN LISTS names ARGN)
    string(APPEND lines "    ${name};\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "{\n  global:\n${lines}  local: *;\n};\n")
endfunction()
