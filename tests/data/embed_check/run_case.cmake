# One case of the embedding's failure messages: prepares a resource list,
# data files and manifest in WORK_DIR, runs the configure step or the build
# step of wirefolk_embed_resources, and requires that it fails with a
# message matching the case's pattern.
# Inputs: CASE, WIREFOLK_SOURCE_DIR, WORK_DIR, FORGE.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data)
file(READ ${WIREFOLK_SOURCE_DIR}/resources/resources.list list)

set(configure TRUE)
if(CASE STREQUAL "missing_name")
  string(REGEX REPLACE "\nIDR_SCEN5COLOR[^\n]*" "" list "${list}")
  set(expect "resource IDR_SCEN5COLOR is missing")
elseif(CASE STREQUAL "unknown_name")
  string(APPEND list "IDR_SCEN43COLOR IDR_SCEN43COLOR\n")
  set(expect "IDR_SCEN43COLOR is not a resource of the show")
elseif(CASE STREQUAL "repeated_name")
  string(APPEND list "IDR_MUSIC other.mp3\n")
  set(expect "resource IDR_MUSIC is listed twice")
elseif(CASE STREQUAL "missing_file")
  set(expect "resource IDR_SCEN1KANTSMART: file [^ ]*/data/IDR_SCEN1KANTSMART does not exist")
elseif(CASE STREQUAL "invalid_file")
  # The build step: a colour list of one colour (the bytes "0000" read as
  # floats are tiny positive numbers) and one byte too many.
  set(configure FALSE)
  file(WRITE ${WORK_DIR}/data/IDR_SCEN1COLOR "0000000000000")
  file(WRITE ${WORK_DIR}/manifest.txt "IDR_SCEN1COLOR\t${WORK_DIR}/data/IDR_SCEN1COLOR\n")
  set(expect "IDR_SCEN1COLOR: offset 12: colour list size is not a multiple of 12 bytes")
elseif(CASE STREQUAL "vanished_file")
  set(configure FALSE)
  file(WRITE ${WORK_DIR}/manifest.txt "IDR_MUSIC\t${WORK_DIR}/data/IDR_MUSIC\n")
  set(expect "resource IDR_MUSIC: file [^ ]*/data/IDR_MUSIC does not exist")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

if(configure)
  file(WRITE ${WORK_DIR}/resources.list "${list}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK_DIR}/build
            -DWIREFOLK_SOURCE_DIR=${WIREFOLK_SOURCE_DIR} -DLIST=${WORK_DIR}/resources.list
            -DDATA_DIR=${WORK_DIR}/data
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
else()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK_DIR}/manifest.txt -DOUT_DIR=${WORK_DIR}
            -DFORGE=${FORGE} -P ${WIREFOLK_SOURCE_DIR}/resources/generate_table.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
endif()

if(result EQUAL 0)
  message(FATAL_ERROR "${CASE}: the step succeeded; expected a failure\n${out}")
endif()
# CMake wraps long messages; compare with runs of white space as one space.
string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
if(NOT out MATCHES "${expect}")
  message(FATAL_ERROR "${CASE}: the failure does not say '${expect}':\n${out}")
endif()
if(EXISTS ${WORK_DIR}/resource_table.cpp)
  message(FATAL_ERROR "${CASE}: a table was written despite the failure")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
