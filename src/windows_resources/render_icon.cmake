# cmake -P: COMPONENT (the brand mark's Vue component), OUTPUT (.ico), RSVG_CONVERT, ICOTOOL.
file(READ "${COMPONENT}" component)
string(FIND "${component}" "<svg" start)
string(FIND "${component}" "</svg>" end)
if(start EQUAL -1 OR end EQUAL -1)
    message(FATAL_ERROR "${COMPONENT} holds no <svg> element")
endif()
math(EXPR length "${end} + 6 - ${start}")
string(SUBSTRING "${component}" ${start} ${length} svg)
# A standalone file needs the SVG namespace that the page's HTML supplies.
string(REPLACE "<svg " "<svg xmlns=\"http://www.w3.org/2000/svg\" " svg "${svg}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/brand-mark.svg" "${svg}\n")
set(images "")
foreach(size 256 128 64 48 32 16)
    set(png "${folder}/brand-mark-${size}.png")
    execute_process(
        COMMAND "${RSVG_CONVERT}" --width ${size} --height ${size} --format png
                --output "${png}" "${folder}/brand-mark.svg"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "rsvg-convert could not draw the brand mark at ${size} pixels")
    endif()
    list(APPEND images "--raw=${png}")
endforeach()
execute_process(COMMAND "${ICOTOOL}" --create --output "${OUTPUT}" ${images}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "icotool could not pack the icon")
endif()
