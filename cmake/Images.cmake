# The interface images. Each picture the screens load by name ("pub_back.png",
# "Tools/loading.png", ...) is drawn as an SVG under resources/images, in the
# folder the screens load it from, and rendered at build time with
# rsvg-convert (librsvg2-bin) into the build's resources folder beside the
# program: resources/images/Tools/loading.svg becomes
# <build>/resources/Tools/loading.png, at the width and height the SVG
# declares. A picture is rendered again whenever its SVG changes. Rendered
# pictures never go into the source tree.
#
# The build also writes a contact sheet of every picture with its name on a
# grey checkerboard, <build>/test-artifacts/images-contact-sheet.png, with
# ImageMagick's montage, so white and transparent pictures can be looked at.

set(TESS_IMAGE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/images)

find_program(TESS_RSVG_CONVERT rsvg-convert)
find_program(TESS_MONTAGE montage)

# tess_render_images(<target> <destination folder>): a target, built by
# default, with one render command per SVG. Without rsvg-convert nothing is
# rendered (reported at configure time); the image test then fails.
function(tess_render_images target dest)
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS RELATIVE ${TESS_IMAGE_SOURCE_DIR}
       ${TESS_IMAGE_SOURCE_DIR}/*.svg)
  list(SORT svgs)
  set(outputs)
  if(NOT TESS_RSVG_CONVERT)
    message(WARNING "rsvg-convert is missing (Debian package librsvg2-bin); the interface images will not be rendered")
    add_custom_target(${target} ALL)
    return()
  endif()
  foreach(svg ${svgs})
    string(REGEX REPLACE "\\.svg$" ".png" png "${svg}")
    get_filename_component(folder "${dest}/${png}" DIRECTORY)
    add_custom_command(
      OUTPUT "${dest}/${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
      COMMAND ${TESS_RSVG_CONVERT} --format=png --output "${dest}/${png}" "${TESS_IMAGE_SOURCE_DIR}/${svg}"
      DEPENDS "${TESS_IMAGE_SOURCE_DIR}/${svg}"
      COMMENT "Rendering image ${png}"
      VERBATIM)
    list(APPEND outputs "${dest}/${png}")
  endforeach()

  if(TESS_MONTAGE)
    # The checkerboard behind the pictures: two mid greys in 16-pixel squares.
    set(checker_svg ${CMAKE_BINARY_DIR}/images-checker.svg)
    set(checker_png ${CMAKE_BINARY_DIR}/images-checker.png)
    file(WRITE ${checker_svg}.in
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
      "<rect width=\"32\" height=\"32\" fill=\"#7a7a7a\"/>"
      "<rect width=\"16\" height=\"16\" fill=\"#999999\"/>"
      "<rect x=\"16\" y=\"16\" width=\"16\" height=\"16\" fill=\"#999999\"/></svg>\n")
    configure_file(${checker_svg}.in ${checker_svg} COPYONLY)
    set(sheet ${CMAKE_BINARY_DIR}/test-artifacts/images-contact-sheet.png)
    set(font /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf)
    set(font_args)
    if(EXISTS ${font})
      set(font_args -font ${font})
    endif()
    # Run in the destination folder, so each picture's label is its name as
    # given ("%i"): one label option instead of one per picture, which
    # montage would parse again for every picture read (quadratic in their
    # number). One thread: the sheet is small, and its worker threads would
    # spin for most of the run.
    set(relative_pngs)
    foreach(svg ${svgs})
      string(REGEX REPLACE "\\.svg$" ".png" png "${svg}")
      list(APPEND relative_pngs "${png}")
    endforeach()
    add_custom_command(
      OUTPUT ${sheet}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/test-artifacts
      COMMAND ${TESS_RSVG_CONVERT} --output ${checker_png} ${checker_svg}
      COMMAND ${TESS_MONTAGE} -limit thread 1 ${font_args} -pointsize 10 -fill white
              -background "#5a5a5a" -texture ${checker_png}
              -label "%i" ${relative_pngs}
              -tile 7x -geometry "176x150>+4+6" ${sheet}
      DEPENDS ${outputs} ${checker_svg}
      WORKING_DIRECTORY ${dest}
      COMMENT "Writing the images contact sheet"
      VERBATIM)
    list(APPEND outputs ${sheet})
  endif()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

tess_render_images(tess_images ${CMAKE_BINARY_DIR}/resources)

# The widget area and everything above it load these pictures, so whatever
# links it (the program, its tests) gets them rendered first. The area is
# defined later in the configure run, hence the deferred call.
function(_tess_images_attach)
  if(TARGET app_widgets)
    add_dependencies(app_widgets tess_images)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tess_images_attach)
