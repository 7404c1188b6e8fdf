# The kinds of target that the project is made of.

add_custom_target(libraries) # every layer, compiled but not linked
add_custom_target(programs)  # everything that a test may start or load
add_custom_target(shipped)   # the modules that ship, in bin/
add_custom_target(stand_ins) # the sample game and the stand-ins for other people's programs, in sandbox/
add_custom_target(generated) # the headers that the build writes

# The name of this build in the version resources, by which a launcher knows a host of its own build.
set(QEL_BUILD_ID_HEADER ${QEL_GENERATED_DIR}/build_id.h)
add_custom_target(build_id
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${QEL_BUILD_ID_HEADER}
        -P ${PROJECT_SOURCE_DIR}/cmake/build_id.cmake
    BYPRODUCTS ${QEL_BUILD_ID_HEADER})
add_dependencies(generated build_id)

# Parsing the Windows and standard headers is most of the time that a source file takes, so it is done once.
set(QEL_COMMON_HEADERS
    <winsock2.h> <windows.h> <objbase.h> <ole2.h> <shellapi.h>
    <algorithm> <array> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <span> <string> <vector>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/precompiled.cpp CONTENT "")
add_library(qel_precompiled OBJECT ${PROJECT_BINARY_DIR}/precompiled.cpp)
target_precompile_headers(qel_precompiled PRIVATE ${QEL_COMMON_HEADERS})

# qel_add_layer(NAME [LOWER_LAYER...] [FOLDERS folder...]): the static library qel_NAME, from every source under src/NAME.
# FOLDERS gives the order of the layer's folders, lowest first, which tools/check_layers.py holds their includes to.
function(qel_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    set(lower ${arg_UNPARSED_ARGUMENTS})
    list(TRANSFORM lower PREPEND qel_)
    add_library(qel_${name} STATIC ${sources} ${PROJECT_BINARY_DIR}/precompiled.cpp)
    target_link_libraries(qel_${name} PUBLIC ${lower} ${QEL_SYSTEM_LIBRARIES})
    target_precompile_headers(qel_${name} REUSE_FROM qel_precompiled)
    add_dependencies(qel_${name} generated)
    add_dependencies(libraries qel_${name})
endfunction()

# qel_add_program(TARGET FOLDER dir SOURCES file... [NAME file-stem] [LINK library...] [CONSOLE])
# A program in build/<arch>/<dir>. It starts at wWinMain, or with CONSOLE at wmain.
function(qel_add_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "CONSOLE" "FOLDER;NAME" "SOURCES;LINK")
    add_executable(${target} ${arg_SOURCES})
    target_link_options(${target} PRIVATE -municode $<IF:$<BOOL:${arg_CONSOLE}>,-mconsole,-mwindows>)
    _qel_finish_binary(${target})
endfunction()

# qel_add_module(TARGET FOLDER dir SOURCES file... [NAME file-stem] [LINK library...])
# A DLL in build/<arch>/<dir>. Its exports come from a .def file among the sources, undecorated in both builds.
function(qel_add_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;NAME" "SOURCES;LINK")
    add_library(${target} MODULE ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols,--enable-stdcall-fixup)
    _qel_finish_binary(${target})
endfunction()

# qel_version_resource(VARIABLE FILE_NAME DESCRIPTION): sets VARIABLE to a source that gives a module its version.
function(qel_version_resource variable file_name description)
    set(file_type VFT_APP)
    if(file_name MATCHES "\\.dll$")
        set(file_type VFT_DLL)
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${file_name}.version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${source} @ONLY)
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${QEL_BUILD_ID_HEADER})
    set(${variable} ${source} PARENT_SCOPE)
endfunction()

# qel_add_skin(TARGET FOLDER LANGUAGE): objects that give a resource library the skin in FOLDER (docs/skins.md).
function(qel_add_skin target folder language)
    set(packer ${PROJECT_SOURCE_DIR}/tools/pack_skin.py)
    set(strings ${PROJECT_SOURCE_DIR}/resources/strings.txt)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/* ${PROJECT_SOURCE_DIR}/tools/skin/*.py)
    add_custom_command(OUTPUT ${script}
        COMMAND ${QEL_PYTHON} -B ${packer} ${folder} ${script} --language ${language} --strings ${strings}
        DEPENDS ${packer} ${strings} ${inputs})
    add_library(${target} OBJECT ${script})
endfunction()

function(_qel_finish_binary target)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${arg_FOLDER}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${arg_FOLDER})
    if(arg_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_NAME})
    endif()
    if(arg_SOURCES MATCHES "\\.cpp" AND NOT arg_SOURCES MATCHES "\\.c(;|$)")
        target_precompile_headers(${target} REUSE_FROM qel_precompiled)
    endif()
    target_link_libraries(${target} PRIVATE ${arg_LINK} ${QEL_SYSTEM_LIBRARIES})
    if(NOT arg_FOLDER STREQUAL "bench")
        add_dependencies(programs ${target})
    endif()
    if(arg_FOLDER MATCHES "^bin(/|$)")
        add_dependencies(shipped ${target})
    elseif(arg_FOLDER STREQUAL "sandbox")
        add_dependencies(stand_ins ${target})
    endif()
endfunction()
