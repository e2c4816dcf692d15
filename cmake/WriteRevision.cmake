find_program(GIT_EXECUTABLE git)
set(rev "")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --verify -q HEAD^{commit}
                  OUTPUT_VARIABLE rev OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(rev "")
  endif()
endif()
set(commit_time "")
if(NOT rev STREQUAL "")
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} show -s --format=%ct ${rev}
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(rev STREQUAL "")
  set(rev "${FALLBACK}")
endif()
if(NOT rev MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "No build revision: not a Git checkout with a commit, and TALLOWMERE_REVISION is not set to 40 lower-case hex digits")
endif()
string(LENGTH "${rev}" len)
if(NOT len EQUAL 40)
  message(FATAL_ERROR "Build revision must be 40 lower-case hex digits, got '${rev}'")
endif()
file(WRITE ${OUTPUT}.tmp "#include \"cli/revision.h\"\n\nnamespace tallowmere::cli {\nconst char kBuildRevision[] = \"${rev}\";\n}  // namespace tallowmere::cli\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)

# The Windows program's version resource and manifest (src/cli/windows): the
# revision, and as the version the UTC date and time of its commit
# (year.month.day.hhmm), which only grows from one commit to the next; 0.0.0.0
# outside a Git checkout.
if(RC_HEADER)
  set(numbers 0 0 0 0)
  if(commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    string(TIMESTAMP stamp "%Y;%m;%d;%H%M" UTC)
    set(numbers "")
    foreach(n IN LISTS stamp)
      math(EXPR n "${n}")  # no leading zeros
      list(APPEND numbers ${n})
    endforeach()
  endif()
  list(JOIN numbers "." TM_VERSION_TEXT)
  list(JOIN numbers "," version_numbers)
  file(WRITE ${RC_HEADER}.tmp "#define TM_REVISION \"${rev}\"\n#define TM_VERSION_TEXT \"${TM_VERSION_TEXT}\"\n#define TM_VERSION_NUMBERS ${version_numbers}\n")
  file(COPY_FILE ${RC_HEADER}.tmp ${RC_HEADER} ONLY_IF_DIFFERENT)
  configure_file(${SOURCE_DIR}/src/cli/windows/tallowmere.exe.manifest.in ${MANIFEST} @ONLY)
endif()
