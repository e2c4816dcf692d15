# Build-time embedding: the IANA zoneinfo tree and the report style sheet are
# compiled into the binary, so that the program needs no zone database and no
# file beside itself at run time.
add_executable(tm_embed tools/embed.cpp)

set(TM_ZONEINFO_CPP ${CMAKE_BINARY_DIR}/generated/zoneinfo_data.cpp)
add_custom_command(
  OUTPUT ${TM_ZONEINFO_CPP}
  COMMAND tm_embed zoneinfo ${TALLOWMERE_ZONEINFO_DIR} ${TM_ZONEINFO_CPP}
  DEPENDS tm_embed
  COMMENT "Embedding zoneinfo from ${TALLOWMERE_ZONEINFO_DIR}")
add_library(tm_zoneinfo STATIC ${TM_ZONEINFO_CPP})
target_include_directories(tm_zoneinfo PUBLIC ${CMAKE_SOURCE_DIR}/src)

set(TM_CSS_CPP ${CMAKE_BINARY_DIR}/generated/report_css.cpp)
add_custom_command(
  OUTPUT ${TM_CSS_CPP}
  COMMAND tm_embed text ${CMAKE_SOURCE_DIR}/src/render/report.css ${TM_CSS_CPP} reportCss
  DEPENDS tm_embed ${CMAKE_SOURCE_DIR}/src/render/report.css
  COMMENT "Embedding report.css")
add_library(tm_render_assets STATIC ${TM_CSS_CPP})
target_include_directories(tm_render_assets PUBLIC ${CMAKE_SOURCE_DIR}/src)
