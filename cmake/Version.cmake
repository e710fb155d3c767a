# The version block: key=value lines in an ELF section ".rvversion" of each binary, read back
# by file path (source/platform/VersionBlock). Call rvdesk_add_version_block(<target> <description>).
string(TIMESTAMP RVDESK_BUILD_YEAR "%Y")
set(RVDESK_FILE_VERSION "${PROJECT_VERSION}.${RVDESK_RELEASE_BUILD}")

function(rvdesk_add_version_block target description)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
  set(RVDESK_FILE_DESCRIPTION "${description}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version_block.cpp.in" "${out}" @ONLY)
  target_sources(${target} PRIVATE "${out}")
endfunction()
