# Build-time embedding: the IANA zoneinfo tree and the report style sheet are
# compiled into the binary, so that the program needs no zone database and no
# file beside itself at run time.
#
# The generator runs during the build, so in a cross build it is compiled for
# the build machine with its own compiler (TALLOWMERE_HOST_CXX).
if(CMAKE_CROSSCOMPILING)
  set(TALLOWMERE_HOST_CXX "c++" CACHE STRING "Compiler for the build machine's tools in a cross build")
  set(TM_EMBED ${CMAKE_BINARY_DIR}/host/tm_embed)
  add_custom_command(
    OUTPUT ${TM_EMBED}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${TALLOWMERE_HOST_CXX} -std=c++20 -O2 -o ${TM_EMBED} ${CMAKE_SOURCE_DIR}/tools/embed.cpp
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/embed.cpp
    COMMENT "Building the embedding tool for the build machine")
  add_custom_target(tm_embed DEPENDS ${TM_EMBED})
else()
  add_executable(tm_embed tools/embed.cpp)
  set(TM_EMBED $<TARGET_FILE:tm_embed>)
endif()

set(TM_ZONEINFO_CPP ${CMAKE_BINARY_DIR}/generated/zoneinfo_data.cpp)
add_custom_command(
  OUTPUT ${TM_ZONEINFO_CPP}
  COMMAND ${TM_EMBED} zoneinfo ${TALLOWMERE_ZONEINFO_DIR} ${TM_ZONEINFO_CPP}
  DEPENDS tm_embed ${TM_EMBED}
  COMMENT "Embedding zoneinfo from ${TALLOWMERE_ZONEINFO_DIR}")
add_library(tm_zoneinfo STATIC ${TM_ZONEINFO_CPP})
target_include_directories(tm_zoneinfo PUBLIC ${CMAKE_SOURCE_DIR}/src)

set(TM_CSS_CPP ${CMAKE_BINARY_DIR}/generated/report_css.cpp)
add_custom_command(
  OUTPUT ${TM_CSS_CPP}
  COMMAND ${TM_EMBED} text ${CMAKE_SOURCE_DIR}/src/render/report.css ${TM_CSS_CPP} reportCss
  DEPENDS tm_embed ${TM_EMBED} ${CMAKE_SOURCE_DIR}/src/render/report.css
  COMMENT "Embedding report.css")
add_library(tm_render_assets STATIC ${TM_CSS_CPP})
target_include_directories(tm_render_assets PUBLIC ${CMAKE_SOURCE_DIR}/src)
