# cmake -P: COMPONENT (the brand mark's Vue component), FOLDER (an icon theme folder to fill in
# the hicolor layout), SIZES, RSVG_CONVERT.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/brand_mark.cmake")
file(MAKE_DIRECTORY "${FOLDER}/scalable/apps")
velmora_write_brand_mark("${COMPONENT}" "${FOLDER}/scalable/apps/velmora-launcher.svg")
foreach(size ${SIZES})
    file(MAKE_DIRECTORY "${FOLDER}/${size}x${size}/apps")
    velmora_draw_brand_mark("${FOLDER}/scalable/apps/velmora-launcher.svg" ${size}
                            "${FOLDER}/${size}x${size}/apps/velmora-launcher.png")
endforeach()
