# Libraries come from Debian's packages. The cross build must never see the host's
# /usr/include, so for it only the header-only libraries' own folders are staged.
set(VELMORA_HOST_INCLUDE_DIR "/usr/include" CACHE PATH "Where the host's header-only libraries live")

function(velmora_stage_headers folder)
    set(staged "${CMAKE_BINARY_DIR}/staged-include")
    if(NOT EXISTS "${VELMORA_HOST_INCLUDE_DIR}/${folder}")
        message(FATAL_ERROR "${VELMORA_HOST_INCLUDE_DIR}/${folder} is missing; run scripts/bootstrap")
    endif()
    file(COPY "${VELMORA_HOST_INCLUDE_DIR}/${folder}" DESTINATION "${staged}")
endfunction()

find_package(Threads REQUIRED)

# Standalone Asio: one event loop drives many sockets and timers without a thread each.
add_library(velmora_asio INTERFACE)
target_compile_definitions(velmora_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(velmora_asio INTERFACE Threads::Threads)
add_library(asio::asio ALIAS velmora_asio)

if(CMAKE_CROSSCOMPILING)
    velmora_stage_headers(nlohmann)
    velmora_stage_headers(asio)
    file(COPY "${VELMORA_HOST_INCLUDE_DIR}/asio.hpp" DESTINATION "${CMAKE_BINARY_DIR}/staged-include")
    add_library(nlohmann_json INTERFACE)
    target_include_directories(nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/staged-include")
    add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
    target_include_directories(velmora_asio SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/staged-include")
    target_compile_definitions(velmora_asio INTERFACE _WIN32_WINNT=0x0A00)
    target_link_libraries(velmora_asio INTERFACE ws2_32 mswsock)
else()
    find_package(nlohmann_json 3.11 REQUIRED)
    find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
    target_include_directories(velmora_asio SYSTEM INTERFACE "${ASIO_INCLUDE_DIR}")
    # HTTPS on Linux goes through libcurl; OpenSSL serves SHA-256 and the loopback test server.
    find_package(CURL REQUIRED)
    find_package(OpenSSL REQUIRED)
endif()
