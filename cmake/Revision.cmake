# The build revision is read from Git at every build (not at configure time),
# so that a binary never claims a commit it was not built from. Outside a Git
# checkout set -DTALLOWMERE_REVISION=<40 lower-case hex digits>.
set(TM_REVISION_CPP ${CMAKE_BINARY_DIR}/generated/revision.cpp)
add_custom_target(tm_revision_refresh ALL
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT=${TM_REVISION_CPP}
          -DFALLBACK=${TALLOWMERE_REVISION}
          -P ${CMAKE_SOURCE_DIR}/cmake/WriteRevision.cmake
  BYPRODUCTS ${TM_REVISION_CPP}
  COMMENT "Reading build revision")
add_library(tm_revision STATIC ${TM_REVISION_CPP})
add_dependencies(tm_revision tm_revision_refresh)
target_include_directories(tm_revision PUBLIC ${CMAKE_SOURCE_DIR}/src)
