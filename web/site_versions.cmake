# Writes the page (index.html) and its service worker (sw.js) from their
# sources in SOURCE into the site folder SITE, which holds the other files:
# every file the page loads is named with a version of its content (the
# start of its SHA-256), and the worker's list names every file of the site.
# The page also gets the disk's list of files (name, first byte, end) from
# the packer's index DISK_INDEX.
#   cmake -DSOURCE=web -DSITE=build-web/web/site -DDISK_INDEX=build-web/web/module/disk.js.metadata
#         -P site_versions.cmake
cmake_minimum_required(VERSION 3.20)
set(versioned zorblatt.js.gz zorblatt.wasm.gz disk.data.gz)
set(plain manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)
set(entries)
set(urls "\"index.html\"")
set(all "")
foreach(f ${versioned} ${plain})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "no ${SITE}/${f}: the site is not built whole")
  endif()
  file(SHA256 ${SITE}/${f} hash)
  string(SUBSTRING ${hash} 0 16 hash)
  string(APPEND all ${hash})
  if(f IN_LIST versioned)
    list(APPEND entries "\"${f}\": \"${hash}\"")
    string(APPEND urls ", \"${f}?v=${hash}\"")
  else()
    string(APPEND urls ", \"${f}\"")
  endif()
endforeach()
list(JOIN entries ", " entries)

# The disk's files, as [name, start, end] in the unpacked disk.data.
if(NOT EXISTS "${DISK_INDEX}")
  message(FATAL_ERROR "no disk index ${DISK_INDEX}: the disk is not packed")
endif()
file(READ ${DISK_INDEX} index)
string(JSON count LENGTH "${index}" files)
set(disk_files)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${index}" files ${i} filename)
    string(JSON start GET "${index}" files ${i} start)
    string(JSON end GET "${index}" files ${i} end)
    list(APPEND disk_files "[\"${name}\", ${start}, ${end}]")
  endforeach()
endif()
list(JOIN disk_files ", " disk_files)

file(READ ${SOURCE}/index.html page)
string(REPLACE "/*versions*/{}" "{${entries}}" page "${page}")
string(REPLACE "/*disk*/[]" "[${disk_files}]" page "${page}")
file(WRITE ${SITE}/index.html "${page}")

string(SHA256 version "${all}${page}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "/*files*/[]" "[${urls}]" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
