# Builds the front end and its embedded asset table (cmake -P, from config/CMakeLists.txt).
#
# Both depend only on the front end's sources, the version and the embedding tool's source, never on
# the build type or the seams, so every build folder of a checkout would make the same two outputs.
# They are kept in a cache, one entry per hash of those inputs: a build folder whose inputs some
# other folder (or checkout) already built copies its outputs instead of building them again. An
# entry is written whole under a temporary name and then renamed, so a reader never sees half of
# one; the least recently used entries beyond the newest few are removed.
#
# Arguments (-D): ROOT, UI_DIR, NPM, VERSION, BROTLI_VERSION, INPUT_LIST (a file naming the inputs,
# one per line), EMBED (the embedding tool), DIST_DIR, ASSET_SOURCE, STAMP, and CACHE_DIR (empty: no
# cache).
cmake_minimum_required(VERSION 3.25)

set(kept_entries 6)

function(build_outputs)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "VITE_MORVANE_VERSION=${VERSION}"
            "${NPM}" run --silent build -- --outDir "${DIST_DIR}" --emptyOutDir
    WORKING_DIRECTORY "${UI_DIR}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The front end did not build (${status})")
  endif()
  get_filename_component(asset_dir "${ASSET_SOURCE}" DIRECTORY)
  file(MAKE_DIRECTORY "${asset_dir}")
  execute_process(COMMAND "${EMBED}" "${DIST_DIR}" "${ASSET_SOURCE}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The front-end assets were not embedded (${status})")
  endif()
endfunction()

# The key: every input's path below the checkout and its content, with the version and the
# compressor the table is made with.
function(input_key out)
  set(text "version ${VERSION}\nbrotli ${BROTLI_VERSION}\n")
  file(STRINGS "${INPUT_LIST}" inputs)
  list(SORT inputs)
  foreach(input IN LISTS inputs)
    if(EXISTS "${input}" AND NOT IS_DIRECTORY "${input}")
      file(SHA256 "${input}" hash)
      file(RELATIVE_PATH relative "${ROOT}" "${input}")
      string(APPEND text "${relative} ${hash}\n")
    endif()
  endforeach()
  string(SHA256 key "${text}")
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

# Copies a front end and its table; sets `ok` to whether every copy succeeded.
function(copy_outputs from_dist from_asset to_dist to_asset ok)
  file(REMOVE_RECURSE "${to_dist}")
  get_filename_component(asset_dir "${to_asset}" DIRECTORY)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "${asset_dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_directory "${from_dist}" "${to_dist}" RESULT_VARIABLE dist_status)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${from_asset}" "${to_asset}" RESULT_VARIABLE asset_status)
  if(dist_status EQUAL 0 AND asset_status EQUAL 0)
    set(${ok} TRUE PARENT_SCOPE)
  else()
    set(${ok} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Keeps the `kept_entries` entries used last; "used" is the time of an entry's marker file.
# A partial entry an hour old was left by a build that stopped before storing it.
function(prune_cache)
  string(TIMESTAMP now "%s" UTC)
  file(GLOB entries LIST_DIRECTORIES true "${CACHE_DIR}/*")
  set(dated "")
  foreach(entry IN LISTS entries)
    get_filename_component(name "${entry}" NAME)
    if(name MATCHES "^\\.partial-")
      file(TIMESTAMP "${entry}" made "%s" UTC)
      if(made)
        math(EXPR age "${now} - ${made}")
        if(age GREATER 3600)
          file(REMOVE_RECURSE "${entry}")
        endif()
      endif()
    elseif(EXISTS "${entry}/complete")
      file(TIMESTAMP "${entry}/complete" used "%s" UTC)
      string(LENGTH "${used}" digits)
      math(EXPR padding "12 - ${digits}")
      string(REPEAT "0" ${padding} zeros)
      list(APPEND dated "${zeros}${used}|${entry}")
    endif()
  endforeach()
  list(SORT dated ORDER DESCENDING)
  list(LENGTH dated count)
  if(count GREATER kept_entries)
    list(SUBLIST dated ${kept_entries} -1 old)
    foreach(item IN LISTS old)
      string(REGEX REPLACE "^[0-9]+\\|" "" entry "${item}")
      file(REMOVE_RECURSE "${entry}")
    endforeach()
  endif()
endfunction()

if(CACHE_DIR STREQUAL "")
  build_outputs()
  file(TOUCH "${STAMP}")
  return()
endif()

input_key(key)
set(entry "${CACHE_DIR}/${key}")
if(EXISTS "${entry}/complete")
  copy_outputs("${entry}/ui-dist" "${entry}/asset_data.cpp" "${DIST_DIR}" "${ASSET_SOURCE}" copied)
  if(copied)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${entry}/complete")
    message(STATUS "The front end was built before with the same inputs: copied from ${entry}")
    file(TOUCH "${STAMP}")
    return()
  endif()
  message(WARNING "The front end could not be copied from ${entry}: building it")
endif()

build_outputs()
# Storing is only a saving for the next build folder: when it fails, this build has what it needs.
string(RANDOM LENGTH 12 suffix)
set(partial "${CACHE_DIR}/.partial-${suffix}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "${partial}" RESULT_VARIABLE status)
set(stored FALSE)
if(status EQUAL 0)
  copy_outputs("${DIST_DIR}" "${ASSET_SOURCE}" "${partial}/ui-dist" "${partial}/asset_data.cpp" stored)
endif()
if(stored)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${partial}/complete" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(stored FALSE)
  endif()
endif()
if(stored)
  # Another build folder may have stored the same entry meanwhile: that one stays, as a folder
  # is never renamed onto one that holds files.
  file(RENAME "${partial}" "${entry}" RESULT renamed)
endif()
if(NOT stored OR NOT renamed EQUAL 0)
  file(REMOVE_RECURSE "${partial}")
endif()
prune_cache()
file(TOUCH "${STAMP}")
