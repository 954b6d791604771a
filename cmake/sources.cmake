# Which files make each part, for every build that compiles them: the native libraries and the
# fuzzer (CMakeLists.txt) and the web module (src/frontends/web/CMakeLists.txt).
get_filename_component(VELQUINT_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)

# The demo's own folders, which the page's module holds whole as the native programs do.
set(VELQUINT_CORE_FOLDERS pc assets effects music demo)

# The art is shaded at compile time (src/assets): more steps of one constant evaluation than the
# web build's clang allows by default (the native compilers' defaults are enough).
set(VELQUINT_CLANG_CONSTEXPR_FLAGS -fconstexpr-steps=200000000)

# Each system's own files under src/, one list a system, named after its CMAKE_SYSTEM_NAME: a
# build takes the files of its system's list and none of the others'. Another system (macOS,
# say) is one more list: VELQUINT_SYSTEM_SOURCES_Darwin, the POSIX files and a
# platform_macos.cpp beside platform_linux.cpp. A file named for a system (NAME_posix.cpp,
# NAME_windows.cpp, ...) must stand in a list, so that none is built for a system it was not
# written for.
set(VELQUINT_POSIX_SOURCES
  frontends/common/platform_posix.cpp frontends/capture/video_encoder_posix.cpp)
set(VELQUINT_SYSTEM_SOURCES_Linux ${VELQUINT_POSIX_SOURCES} frontends/common/platform_linux.cpp)
set(VELQUINT_SYSTEM_SOURCES_Windows
  frontends/common/platform_windows.cpp frontends/capture/video_encoder_windows.cpp)
set(VELQUINT_SYSTEMS Linux Windows)
set(VELQUINT_SYSTEM_FILE_NAME "_(posix|windows|linux|macos|darwin)\\.cpp$")

# The sources of the given folders under src/ for the system built for: each folder's main.cpp
# (a program's own) and the other systems' files left out.
function(velquint_folder_sources out)
  set(claimed)
  foreach(system ${VELQUINT_SYSTEMS})
    list(APPEND claimed ${VELQUINT_SYSTEM_SOURCES_${system}})
  endforeach()
  set(all)
  foreach(folder ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${VELQUINT_SOURCE_DIR}/${folder}/*.cpp)
    list(REMOVE_ITEM sources ${VELQUINT_SOURCE_DIR}/${folder}/main.cpp)
    foreach(source ${sources})
      file(RELATIVE_PATH relative ${VELQUINT_SOURCE_DIR} ${source})
      if(relative IN_LIST claimed)
        if(relative IN_LIST VELQUINT_SYSTEM_SOURCES_${CMAKE_SYSTEM_NAME})
          list(APPEND all ${source})
        endif()
      elseif(relative MATCHES "${VELQUINT_SYSTEM_FILE_NAME}")
        message(FATAL_ERROR "src/${relative} is named for a system but stands in no list of "
          "cmake/sources.cmake")
      else()
        list(APPEND all ${source})
      endif()
    endforeach()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
