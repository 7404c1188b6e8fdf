# Compiler settings and third-party code, common to every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Plain command lines, which the compiler cache and clang-tidy can read.
set(CMAKE_C_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# Debian's Python packages belong to Debian's interpreter, which may not be the first on PATH.
find_program(QEL_PYTHON python3 HINTS /usr/bin REQUIRED)

# Headers that the build writes, included like those under src/.
set(QEL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-O2;-Wall;-Wextra;-Werror>"
    # Windows structures are meant to be written as {sizeof(T)} with the rest left zero.
    "$<$<COMPILE_LANGUAGE:C,CXX>:-Wno-missing-field-initializers>")
add_link_options(-static -Wl,--dynamicbase,--nxcompat,--no-insert-timestamp)
include_directories(${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include ${QEL_GENERATED_DIR})

option(QEL_CHECKED "Stop at undefined behaviour and at misuse of the standard library" OFF)
if(QEL_CHECKED)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    # MinGW has no sanitizer runtime, so a check can only trap. The checks also make GCC warn of paths that can't be taken.
    add_compile_options(
        "$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=undefined,float-cast-overflow;-fsanitize-undefined-trap-on-error>"
        "$<$<COMPILE_LANGUAGE:C,CXX>:-O1;-g1;-w>")
endif()

# RapidJSON lies among the build machine's own headers, which must stay off a Windows include path.
find_path(RAPIDJSON_DIR rapidjson/document.h PATHS /usr/include REQUIRED)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/third_party)
file(CREATE_LINK ${RAPIDJSON_DIR}/rapidjson ${PROJECT_BINARY_DIR}/third_party/rapidjson SYMBOLIC)
include_directories(SYSTEM ${PROJECT_BINARY_DIR}/third_party)

# A module imports only from those that it calls.
set(QEL_SYSTEM_LIBRARIES
    z advapi32 bcrypt cabinet comctl32 crypt32 gdi32 gdiplus httpapi imm32 iphlpapi msimg32 netapi32 ole32 oleaut32 psapi
    rpcrt4 secur32 shell32 shlwapi urlmon user32 userenv uuid version wbemuuid winhttp wininet wintrust ws2_32)
