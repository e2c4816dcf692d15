# Compiles every Windows source of the operating-system module with the
# mingw-w64 cross compiler; fails on the first diagnostic.
file(GLOB srcs ${SRC}/base/os/common/*.cpp ${SRC}/base/os/windows/*.cpp)
file(MAKE_DIRECTORY ${OUT})
foreach(src IN LISTS srcs)
  # Shared and Windows files may share a stem.
  file(RELATIVE_PATH rel ${SRC}/base/os ${src})
  string(REPLACE "/" "_" stem ${rel})
  execute_process(COMMAND ${CXX} -std=c++20 -Wall -Wextra -Werror -I${SRC} -c ${src} -o ${OUT}/${stem}.o
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-w64 failed on ${src}")
  endif()
  message(STATUS "compiled ${src}")
endforeach()
