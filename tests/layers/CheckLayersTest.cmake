# cmake -DSLOTS_SOURCE=DIR -DWORK=DIR -P CheckLayersTest.cmake
# The layer checks refuse an include or a link that runs up or sideways, name each one, and pass
# what points down.
cmake_minimum_required(VERSION 3.25)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(failed "")

function(expect what output code wanted unwanted)
  if(code EQUAL 0)
    list(APPEND failed "${what}: passed, though the tree has faults")
  endif()
  foreach(w IN LISTS wanted)
    string(FIND "${output}" "${w}" at)
    if(at EQUAL -1)
      list(APPEND failed "${what}: does not name '${w}'")
    endif()
  endforeach()
  foreach(u IN LISTS unwanted)
    string(FIND "${output}" "${u}" at)
    if(NOT at EQUAL -1)
      list(APPEND failed "${what}: names '${u}', which points down")
    endif()
  endforeach()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${here}/includes -P ${SLOTS_SOURCE}/cmake/CheckIncludes.cmake
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("includes" "${out}${err}" "${code}"
       "utilities/Up.h (utilities/) #include \"machine/Machine.h\";machine/Beside.cpp (machine/) #include \"services/"
       "Down.cpp;Fine.h;engine/core")

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${here}/links -B ${WORK} -DSLOTS_SOURCE=${SLOTS_SOURCE}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("links" "${out}${err}" "${code}"
       "helpers (utilities/) links reels (machine/);reels (machine/) links online (services/)"
       "links helpers;popups")

if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "the layer checks:\n  ${text}")
endif()
