# Writes the service worker of the site in SITE from TEMPLATE: its version
# is a hash of every other file of the site with its name, so that any
# change to the site makes a new worker. Kept at install: every file outside
# the DOS panel's folder, with the site's root for index.html, and that
# folder's own script where the site has it; the emulator is kept when used.
# Run as cmake -DSITE=... -DTEMPLATE=... -P stamp_worker.cmake.
set(worker service-worker.js)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files ${worker})
list(SORT files)
set(listing "")
set(kept "'./'")
set(kept_if_there "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND listing "${hash} ${file}\n")
  if(NOT file MATCHES "^dos/")
    string(APPEND kept ", '${file}'")
  elseif(file STREQUAL "dos/dos.js")
    set(kept_if_there "'${file}'")
  endif()
endforeach()
string(SHA256 hash "${listing}")
string(SUBSTRING ${hash} 0 16 VERSION)
set(KEPT ${kept})
set(KEPT_IF_THERE ${kept_if_there})
configure_file(${TEMPLATE} ${SITE}/${worker} @ONLY)
