# GoogleTest for a cross build: there is no package for the target, so build it from the
# source that Debian's googletest package installs. Its own code is not held to our warning
# flags.
set(VELTRIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${VELTRIN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest source not found in ${VELTRIN_GOOGLETEST_SOURCE} "
                        "(install the googletest package: make deps-windows)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
get_directory_property(_veltrin_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${VELTRIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_veltrin_options}")
unset(_veltrin_options)
# Built once and never debugged here: unoptimised, it compiles several times faster.
foreach(target gtest gtest_main gmock gmock_main)
    if(TARGET ${target})
        target_compile_options(${target} PRIVATE -O0)
    endif()
endforeach()
