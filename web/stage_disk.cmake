# Copies the data files of a disk folder (every regular file that is not a
# program) into a fresh folder: cmake -DFROM=... -DTO=... -P stage_disk.cmake
if(NOT IS_DIRECTORY ${FROM})
  message(FATAL_ERROR "no disk folder ${FROM}: build the native version first")
endif()
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
file(GLOB entries LIST_DIRECTORIES false ${FROM}/*)
foreach(f ${entries})
  if(IS_SYMLINK ${f})
    continue()
  endif()
  file(READ ${f} head LIMIT 4 HEX)
  # Programs are ELF files or scripts; the disk's data files are neither.
  if(head STREQUAL "7f454c46" OR head MATCHES "^2321")
    continue()
  endif()
  file(COPY ${f} DESTINATION ${TO})
endforeach()
