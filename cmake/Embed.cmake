# Compiles a folder of page files into the executable as C++ source.
#
# velmora_embed_page(<target> <folder>) adds to <target> a generated source that defines
# velmora::shell::embeddedPageFiles(), one entry per file below <folder>, with its path
# relative to the folder and its MIME type. The files are read again whenever one changes, is
# added or is removed. In script mode (cmake -P) this file does the generating itself.

if(CMAKE_SCRIPT_MODE_FILE)
    # Inputs: ROOT (folder), LIST (file holding one path per line), OUTPUT (C++ source).
    function(velmora_mime_type path out)
        string(TOLOWER "${path}" lower)
        set(type "application/octet-stream")
        if(lower MATCHES "\\.html?$")
            set(type "text/html; charset=utf-8")
        elseif(lower MATCHES "\\.m?js$")
            set(type "text/javascript; charset=utf-8")
        elseif(lower MATCHES "\\.css$")
            set(type "text/css; charset=utf-8")
        elseif(lower MATCHES "\\.svg$")
            set(type "image/svg+xml")
        elseif(lower MATCHES "\\.png$")
            set(type "image/png")
        elseif(lower MATCHES "\\.ico$")
            set(type "image/x-icon")
        elseif(lower MATCHES "\\.woff2$")
            set(type "font/woff2")
        elseif(lower MATCHES "\\.json$")
            set(type "application/json")
        endif()
        set(${out} "${type}" PARENT_SCOPE)
    endfunction()

    file(STRINGS "${LIST}" files)
    set(arrays "")
    set(entries "")
    set(index 0)
    foreach(file IN LISTS files)
        file(RELATIVE_PATH relative "${ROOT}" "${file}")
        file(READ "${file}" hex HEX)
        string(LENGTH "${hex}" hexLength)
        math(EXPR size "${hexLength} / 2")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
        velmora_mime_type("${relative}" mime)
        string(APPEND arrays "alignas(16) constexpr char file${index}[] = {${bytes} 0};\n")
        string(APPEND entries "    {\"${relative}\", \"${mime}\", {file${index}, ${size}}},\n")
        math(EXPR index "${index} + 1")
    endforeach()
    file(WRITE "${OUTPUT}.new"
"// Generated from the page's files at build time; edit the page, not this file.
#include \"shell/embedded_page.hpp\"

#include <array>

namespace velmora::shell {
namespace {

${arrays}
constexpr std::array<PageFile, ${index}> files{{
${entries}}};

}  // namespace

std::span<const PageFile> embeddedPageFiles() {
    return files;
}

}  // namespace velmora::shell
")
    file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
    file(REMOVE "${OUTPUT}.new")
    return()
endif()

set(VELMORA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(velmora_embed_page target folder)
    file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${folder}/*")
    list(SORT files)
    set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}_page_files.txt")
    string(REPLACE ";" "\n" lines "${files}")
    file(CONFIGURE OUTPUT "${list}" CONTENT "${lines}\n")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_page.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -DROOT=${folder} -DLIST=${list} -DOUTPUT=${output}
                -P "${VELMORA_EMBED_SCRIPT}"
        DEPENDS ${files} "${list}" "${VELMORA_EMBED_SCRIPT}"
        COMMENT "Embedding the page files of ${folder}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
