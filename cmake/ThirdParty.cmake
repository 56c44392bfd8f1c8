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

if(CMAKE_CROSSCOMPILING)
    velmora_stage_headers(nlohmann)
    add_library(nlohmann_json INTERFACE)
    target_include_directories(nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/staged-include")
    add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
else()
    find_package(nlohmann_json 3.11 REQUIRED)
endif()
