# Writes the AppStream metadata from metainfo.xml.in, a <binary> for each
# program the user starts (PROGRAMS: their names, one a line, from the
# program table). Run as:
#   cmake -DIN=... -DOUT=... -DPROGRAMS=... -Dapp_id=... -Dversion=... -Drelease_date=... -P metainfo.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${PROGRAMS} names)
if(NOT names)
  message(FATAL_ERROR "${PROGRAMS} names no program")
endif()
set(binaries "")
foreach(name ${names})
  string(APPEND binaries "    <binary>${name}</binary>\n")
endforeach()
configure_file(${IN} ${OUT} @ONLY)
