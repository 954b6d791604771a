# Which files make each part, for every build that compiles them: the native libraries and the
# fuzzer (CMakeLists.txt) and the web module (src/frontends/web/CMakeLists.txt).
get_filename_component(VELQUINT_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)

# The demo's own folders, which the page's module holds whole as the native programs do.
set(VELQUINT_CORE_FOLDERS pc assets effects music demo)

# The art is shaded at compile time (src/assets): more steps of one constant evaluation than the
# web build's clang allows by default (the native compilers' defaults are enough).
set(VELQUINT_CLANG_CONSTEXPR_FLAGS -fconstexpr-steps=200000000)

# The sources of the given folders under src/, each folder's main.cpp (a program's own) left out.
function(velquint_folder_sources out)
  set(all)
  foreach(folder ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${VELQUINT_SOURCE_DIR}/${folder}/*.cpp)
    list(REMOVE_ITEM sources ${VELQUINT_SOURCE_DIR}/${folder}/main.cpp)
    list(APPEND all ${sources})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
