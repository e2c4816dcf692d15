# tm_module(NAME DIR DEPS ...): a static library of every .cpp directly in DIR.
# Operating-system code lives only under src/base/os: the contracts and what
# every platform shares of their code in the folder itself, the helpers the
# platforms share under src/base/os/common, the rest under
# src/base/os/<platform>.
function(tm_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(name STREQUAL "base")
    if(WIN32)
      file(GLOB os_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/os/windows/*.cpp)
    else()
      file(GLOB os_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/os/posix/*.cpp)
    endif()
    file(GLOB os_shared CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/os/*.cpp
                                          ${CMAKE_SOURCE_DIR}/src/base/os/common/*.cpp)
    list(APPEND srcs ${os_shared} ${os_srcs})
  endif()
  add_library(tm_${name} STATIC ${srcs})
  target_include_directories(tm_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tm_${name} PUBLIC ${M_DEPS})
endfunction()
