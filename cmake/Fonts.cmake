# Fonts of the application package, copied from the Debian font packages (deps/debian-packages.txt)
# into <build>/assets/fonts/ under the names the game asks for: "Lato" and the "NotoSansCJK"
# family by the font rows of the display database, Liberation Sans for the system font names.
set(POOL_FONT_OUTPUT ${CMAKE_BINARY_DIR}/assets/fonts)
set(POOL_FONT_COPIES
  "Lato.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "NotoSansCJK.otf=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
  "LiberationSans-Regular.ttf=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
  "LiberationSans-Bold.ttf=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf")

set(pool_font_outputs)
foreach(copy IN LISTS POOL_FONT_COPIES)
  string(REPLACE "=" ";" parts "${copy}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "Font ${source} is missing: install the font packages of deps/debian-packages.txt")
  endif()
  add_custom_command(
    OUTPUT ${POOL_FONT_OUTPUT}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${POOL_FONT_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${POOL_FONT_OUTPUT}/${name}
    DEPENDS ${source}
    COMMENT "Copying fonts/${name}"
    VERBATIM)
  list(APPEND pool_font_outputs ${POOL_FONT_OUTPUT}/${name})
endforeach()
add_custom_target(fonts ALL DEPENDS ${pool_font_outputs})
