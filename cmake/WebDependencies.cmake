# WebDependencies.cmake: glm and nlohmann-json for the Emscripten build.
# Both are header-only Debian packages under /usr/include, but that folder also
# holds the host's C library headers, which must never reach Emscripten's
# compiler: each library's own folder is linked into a folder of its own.
set(WEB_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${WEB_HOST_HEADERS})
foreach(dir glm nlohmann)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${WEB_HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${WEB_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${WEB_HOST_HEADERS})

# stb's folder holds only stb's own headers.
set(STB_INCLUDE_DIR /usr/include/stb CACHE PATH "stb's headers")
