# Puts the collection's executable on the disk as `zorblatt` and links every
# other program name to it, once the table's names are found to be the
# folders' ones. Run as: cmake -DBINARY=... -DDISK=... -DREGISTERED=... -P disk_links.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${BINARY} --list-programs OUTPUT_VARIABLE names RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the collection's programs: ${status}")
endif()
string(REPLACE "\n" ";" names "${names}")
list(REMOVE_ITEM names "")
# The program table and the folders' zorblatt_console_program names (REGISTERED)
# are one list: a row without a folder, or a folder without a row, stops the build.
set(missing_rows ${REGISTERED})
list(REMOVE_ITEM missing_rows ${names})
set(missing_folders ${names})
list(REMOVE_ITEM missing_folders ${REGISTERED})
if(missing_rows)
  message(FATAL_ERROR "named by zorblatt_console_program but not in the program table "
                      "(collection/programs.cpp): ${missing_rows}")
endif()
if(missing_folders)
  message(FATAL_ERROR "in the program table (collection/programs.cpp) but named by no folder's "
                      "zorblatt_console_program: ${missing_folders}")
endif()
file(COPY_FILE ${BINARY} ${DISK}/zorblatt ONLY_IF_DIFFERENT)
foreach(name ${names})
  if(name STREQUAL "" OR name STREQUAL "zorblatt")
    continue()
  endif()
  file(REMOVE ${DISK}/${name})
  file(CREATE_LINK zorblatt ${DISK}/${name} SYMBOLIC)
endforeach()
