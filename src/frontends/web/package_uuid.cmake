# cmake -DJS=velquint-core.js -DDATA=velquint-core.data -P package_uuid.cmake
# Emscripten's file packager names the song's package with a random UUID, which only its preload
# cache reads (the page does not use it): each build of the same sources would give another
# module. The package is named by its own content instead, in the UUID's form.
file(SHA256 ${DATA} digest)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" uuid
  ${digest})
file(READ ${JS} js)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${uuid}\"" fixed
  "${js}")
if(NOT fixed STREQUAL js)
  file(WRITE ${JS} "${fixed}")
endif()
