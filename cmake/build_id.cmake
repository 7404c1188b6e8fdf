# Run by the build each time (cmake -P): names the build by the sources that it is made of, in a header that the
# version resources include. Two builds of the same sources, for either architecture, get the same name, and a build
# of other sources another one. The header is rewritten only when the name changes.
#
# In: SOURCE_DIR, the project's folder; OUTPUT, the header.

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/src/* ${SOURCE_DIR}/include/* ${SOURCE_DIR}/resources/* ${SOURCE_DIR}/cmake/*)
list(APPEND sources CMakeLists.txt)
list(SORT sources)

set(digests "")
foreach(source IN LISTS sources)
    file(SHA256 ${SOURCE_DIR}/${source} digest)
    string(APPEND digests "${source} ${digest}\n")
endforeach()
string(SHA256 name "${digests}")
string(SUBSTRING ${name} 0 32 name)

set(header "#define QEL_BUILD_ID \"${name}\"\n")
set(written "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} written)
endif()
if(NOT written STREQUAL header)
    file(WRITE ${OUTPUT} "${header}")
endif()
