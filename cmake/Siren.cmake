# The alarm overlay's siren, "warning.pcm": written at build time into the
# build's resources by cmake/siren.py (a two-tone sound of our own, raw
# 16-bit mono PCM at 8000 Hz). Whatever links the alerts area (the
# program, its tests) gets it written first; the area is defined later in
# the configure run, hence the deferred call.
function(tess_place_siren target dest)
  find_program(TESS_PYTHON3 python3 REQUIRED)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/siren.py)
  add_custom_command(
    OUTPUT ${dest}/warning.pcm
    COMMAND ${TESS_PYTHON3} ${script} ${dest}/warning.pcm
    DEPENDS ${script}
    COMMENT "Writing the alarm siren"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${dest}/warning.pcm)
endfunction()

tess_place_siren(tess_siren ${CMAKE_BINARY_DIR}/resources)

function(_tess_siren_attach)
  if(TARGET app_alerts)
    add_dependencies(app_alerts tess_siren)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tess_siren_attach)
