# Shared build settings: warnings, defines and the helpers that every folder uses.

add_library(velmorant_options INTERFACE)
target_compile_options(velmorant_options INTERFACE -Wall -Wextra -Wpedantic)
if(VELMORANT_WERROR)
  target_compile_options(velmorant_options INTERFACE -Werror)
endif()
target_compile_definitions(velmorant_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER POINTERHOLDER_TRANSITION=4)
target_include_directories(velmorant_options INTERFACE ${PROJECT_SOURCE_DIR})

# One static library per folder of the layout, made of every source in it.
function(velmorant_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC velmorant_options)
endfunction()

# The folder libraries call each other (windows of one folder open windows of another),
# so everything that links them takes them as one group.
set(VELMORANT_LIBS vm_app vm_workspace vm_package vm_signing vm_store vm_platform)
function(velmorant_link_all target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${VELMORANT_LIBS}>" velmorant_options)
endfunction()
