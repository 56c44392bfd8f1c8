# The page's brand mark as a standalone SVG file, for the -P scripts that draw the program's icons
# from it at build time: COMPONENT is the mark's Vue component, SVG the file to write.
function(velmora_write_brand_mark component svg_file)
    file(READ "${component}" text)
    string(FIND "${text}" "<svg" start)
    string(FIND "${text}" "</svg>" end)
    if(start EQUAL -1 OR end EQUAL -1)
        message(FATAL_ERROR "${component} holds no <svg> element")
    endif()
    math(EXPR length "${end} + 6 - ${start}")
    string(SUBSTRING "${text}" ${start} ${length} svg)
    # A standalone file needs the SVG namespace that the page's HTML supplies.
    string(REPLACE "<svg " "<svg xmlns=\"http://www.w3.org/2000/svg\" " svg "${svg}")
    file(WRITE "${svg_file}" "${svg}\n")
endfunction()

# Draws that SVG file as a square PNG of `size` pixels with rsvg-convert (RSVG_CONVERT).
function(velmora_draw_brand_mark svg_file size png_file)
    execute_process(
        COMMAND "${RSVG_CONVERT}" --width ${size} --height ${size} --format png
                --output "${png_file}" "${svg_file}"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "rsvg-convert could not draw the brand mark at ${size} pixels")
    endif()
endfunction()
