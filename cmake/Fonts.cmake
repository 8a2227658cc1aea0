# The interface fonts. The program reads "fonts/arial.ttf" (English),
# "fonts/MS-PGothic.ttf" (Japanese) and "fonts/TTAiQingXiJ_0.ttf" (Chinese)
# from its resources; free fonts from Debian stand in under those names:
# Liberation Sans (fonts-liberation), IPA P Gothic (fonts-ipafont-gothic)
# and WenQuanYi Micro Hei (fonts-wqy-microhei, a collection whose first face
# is the one read). They are copied into the build's resources/fonts at build
# time and never into the source tree.

set(TESS_FONT_SOURCES
  "arial.ttf|/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf|fonts-liberation"
  "MS-PGothic.ttf|/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf|fonts-ipafont-gothic"
  "TTAiQingXiJ_0.ttf|/usr/share/fonts/truetype/wqy/wqy-microhei.ttc|fonts-wqy-microhei")

# tess_place_fonts(<target> <destination folder>): a target, built by
# default, that copies each system font to the destination under the name
# the program reads, again whenever the system font changes. A font that is
# not installed is reported at configure time and left out; the font tests
# then fail on it.
function(tess_place_fonts target dest)
  set(outputs)
  foreach(entry ${TESS_FONT_SOURCES})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 package)
    if(NOT EXISTS "${source}")
      message(WARNING "Font ${source} is missing (Debian package ${package}); ${name} will not be placed")
      continue()
    endif()
    add_custom_command(
      OUTPUT "${dest}/${name}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dest}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${dest}/${name}"
      DEPENDS "${source}"
      COMMENT "Placing font ${name}"
      VERBATIM)
    list(APPEND outputs "${dest}/${name}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

tess_place_fonts(tess_fonts ${CMAKE_BINARY_DIR}/resources/fonts)

# The localisation area names these fonts, so whatever links it (the program,
# its tests) gets them placed first. The area is defined later in the
# configure run, hence the deferred call.
function(_tess_fonts_attach)
  if(TARGET app_i18n)
    add_dependencies(app_i18n tess_fonts)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tess_fonts_attach)
