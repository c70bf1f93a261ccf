# Shared build settings: warnings, defines and the helpers that every folder uses.

add_library(velmorant_options INTERFACE)
target_compile_options(velmorant_options INTERFACE -Wall -Wextra -Wpedantic)
if(VELMORANT_WERROR)
  target_compile_options(velmorant_options INTERFACE -Werror)
endif()
target_compile_definitions(velmorant_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER POINTERHOLDER_TRANSITION=4)
target_include_directories(velmorant_options INTERFACE ${PROJECT_SOURCE_DIR})
if(VELMORANT_SANITIZE)
  # AddressSanitizer (with its leak check) and UndefinedBehaviorSanitizer on every target; the
  # runtime options (halt on the first finding, the leak suppressions) come from scripts/sanitize.sh.
  set(sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_compile_options(velmorant_options INTERFACE ${sanitizer_flags})
  target_link_options(velmorant_options INTERFACE ${sanitizer_flags})
endif()

# One static library per folder of the layout, made of every source in it. The folders are layers:
# a folder's library names the libraries of the folders below it that it uses, and nothing else, so
# a call into a folder above fails to link.
function(velmorant_folder_library name)
  cmake_parse_arguments(arg "" "" "USES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC velmorant_options ${arg_USES})
endfunction()
