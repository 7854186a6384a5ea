# SQLCipher 4 amalgamation, made by scripts/setup from Debian's source package. No third-party
# source lives in the repository.
set(MORVANE_SQLCIPHER_DIR "${MORVANE_DEPS_CACHE}/sqlcipher")
if(NOT EXISTS "${MORVANE_SQLCIPHER_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLCipher amalgamation not found in ${MORVANE_SQLCIPHER_DIR}; run scripts/setup")
endif()
add_library(morvane_sqlcipher STATIC "${MORVANE_SQLCIPHER_DIR}/sqlite3.c")
target_include_directories(morvane_sqlcipher SYSTEM PUBLIC "${MORVANE_SQLCIPHER_DIR}")
# Database files and their journals are the user's alone: the engine creates them 0600.
target_compile_definitions(morvane_sqlcipher
  PUBLIC SQLITE_HAS_CODEC
  PRIVATE SQLITE_TEMP_STORE=2 SQLITE_DEFAULT_FILE_PERMISSIONS=0600)
target_compile_options(morvane_sqlcipher PRIVATE -w)
set_target_properties(morvane_sqlcipher PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(morvane_sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
