# Writes OUTPUT from seqio/suite_version.h.in: VERSION and the git commit of
# SOURCE_DIR. Run as a script at every build, so that a new commit is seen
# without configuring again; the header is rewritten only when it changes.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P suite_version.cmake
set(SUITE_VERSION "${VERSION}")
set(SUITE_COMMIT "")
find_program(SUITE_GIT git)
if(SUITE_GIT)
  # Only SOURCE_DIR's own checkout counts: a copy of the sources inside some
  # other repository must not take that repository's commit.
  execute_process(COMMAND ${SUITE_GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  get_filename_component(source_real "${SOURCE_DIR}" REALPATH)
  if(NOT failed)
    get_filename_component(top "${top}" REALPATH)
  endif()
  if(NOT failed AND top STREQUAL source_real)
    execute_process(COMMAND ${SUITE_GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE SUITE_COMMIT RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${SUITE_GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
      set(SUITE_COMMIT "")
    elseif(changes)
      string(APPEND SUITE_COMMIT "-modified")
    endif()
  endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/suite_version.h.in ${OUTPUT} @ONLY)
