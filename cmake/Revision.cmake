# The build revision is read from Git at every build (not at configure time),
# so that a binary never claims a commit it was not built from. Outside a Git
# checkout set -DTALLOWMERE_REVISION=<40 lower-case hex digits>.
set(TM_REVISION_CPP ${CMAKE_BINARY_DIR}/generated/revision.cpp)
set(TM_REVISION_WINDOWS "")
if(WIN32)
  # The version resource's header and the manifest of the Windows program.
  set(TM_VERSION_RC_H ${CMAKE_BINARY_DIR}/generated/version_info.h)
  set(TM_MANIFEST ${CMAKE_BINARY_DIR}/generated/tallowmere.exe.manifest)
  set(TM_REVISION_WINDOWS -DRC_HEADER=${TM_VERSION_RC_H} -DMANIFEST=${TM_MANIFEST})
endif()
add_custom_target(tm_revision_refresh ALL
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT=${TM_REVISION_CPP}
          -DFALLBACK=${TALLOWMERE_REVISION}
          ${TM_REVISION_WINDOWS}
          -P ${CMAKE_SOURCE_DIR}/cmake/WriteRevision.cmake
  BYPRODUCTS ${TM_REVISION_CPP} ${TM_VERSION_RC_H} ${TM_MANIFEST}
  COMMENT "Reading build revision")
add_library(tm_revision STATIC ${TM_REVISION_CPP})
add_dependencies(tm_revision tm_revision_refresh)
target_include_directories(tm_revision PUBLIC ${CMAKE_SOURCE_DIR}/src)
