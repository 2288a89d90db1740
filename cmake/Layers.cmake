# The layering of the game (drawn in docs/ARCHITECTURE.md, "Layers"): dependencies point down only.
# For each top folder, the other top folders its code may include and its targets may link. The two
# folders of one floor (machine and services; scenes and minigames) do not use each other either.
# Tests, benchmarks and the art tools may use anything; server/ and tools/ are programs of their own.
set(SLOTS_LAYER_FOLDERS engine utilities app services machine minigames scenes game server tools web)
set(SLOTS_LAYER_USES_engine "")
set(SLOTS_LAYER_USES_utilities engine)
set(SLOTS_LAYER_USES_app utilities engine)
set(SLOTS_LAYER_USES_services app utilities engine)
set(SLOTS_LAYER_USES_machine app utilities engine)
set(SLOTS_LAYER_USES_minigames machine app utilities engine)
set(SLOTS_LAYER_USES_scenes machine app utilities engine)
set(SLOTS_LAYER_USES_game scenes minigames machine services app utilities engine)
set(SLOTS_LAYER_USES_server utilities engine)
set(SLOTS_LAYER_USES_tools machine app utilities engine)
set(SLOTS_LAYER_USES_web game engine)  # the page and its programs: the game (its root) and the probe

# The top folder of PATH under ROOT, or "" when it is not one of the checked folders.
function(slots_layer_of root path out)
  file(RELATIVE_PATH rel "${root}" "${path}")
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(top IN_LIST SLOTS_LAYER_FOLDERS)
    set(${out} "${top}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(slots_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    slots_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Configuring stops when a target of a checked folder links a target of a folder it may not use.
# Called once, after every folder is added.
function(slots_check_layer_links)
  slots_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  set(faults "")
  foreach(t IN LISTS targets)
    get_target_property(dir ${t} SOURCE_DIR)
    slots_layer_of("${PROJECT_SOURCE_DIR}" "${dir}" layer)
    if(NOT layer)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(NOT TARGET "${l}")
        continue()
      endif()
      get_target_property(imported ${l} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(ldir ${l} SOURCE_DIR)
      slots_layer_of("${PROJECT_SOURCE_DIR}" "${ldir}" used)
      if(used AND NOT used STREQUAL layer AND NOT used IN_LIST SLOTS_LAYER_USES_${layer})
        list(APPEND faults "${t} (${layer}/) links ${l} (${used}/)")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Dependencies point down only (cmake/Layers.cmake); these run up or sideways:\n  ${text}")
  endif()
endfunction()

# The build checks every #include of the checked folders the same way (cmake/CheckIncludes.cmake),
# again whenever a source changes.
function(slots_check_layer_includes)
  set(sources "")
  foreach(folder IN LISTS SLOTS_LAYER_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h"
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  set(stamp "${CMAKE_BINARY_DIR}/layers.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake ${PROJECT_SOURCE_DIR}/cmake/Layers.cmake
    COMMENT "Checking that every include points down"
    VERBATIM)
  add_custom_target(slots_layers ALL DEPENDS "${stamp}")
endfunction()
