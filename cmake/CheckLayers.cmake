# Fails when a file of src/ includes a header of a floor above its own.
# Run as: cmake -DSRC=<src folder> "-DFLOORS=a;b;..." -P CheckLayers.cmake
# FLOORS names the folders of src/ lowest first (VARMOLT_FLOORS in the top
# CMakeLists.txt). A file must include only "floor/..." headers of its own
# floor or one below; a file in no floor is reported too.
if(NOT SRC OR NOT FLOORS)
  message(FATAL_ERROR "usage: cmake -DSRC=dir -DFLOORS=a;b -P CheckLayers.cmake")
endif()

get_filename_component(SRC "${SRC}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cc)
list(SORT files)
set(faults 0)
set(checked 0)
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" top "${f}")
  list(FIND FLOORS "${top}" own)
  if(own EQUAL -1)
    message("${f}: in no floor")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" itop "${header}")
    list(FIND FLOORS "${itop}" floor)
    if(floor GREATER own)
      message("${f}: includes ${header} (floor ${itop} is above ${top})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the floors")
endif()
message("floors: ${checked} files include only their own floor or below")
