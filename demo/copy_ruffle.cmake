# Copies the fetched Ruffle folder FROM into the program folder as TO, when Ruffle was fetched.
# Files already there and unchanged are left alone, so the program folder's times stay put.
if(NOT EXISTS ${FROM}/ruffle.js)
  message(STATUS "Ruffle is not fetched: the demo program folder goes without it")
  return()
endif()
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(f IN LISTS files)
  get_filename_component(dir ${TO}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FROM}/${f} ${TO}/${f})
endforeach()
