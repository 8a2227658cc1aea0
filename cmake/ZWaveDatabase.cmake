# The Z-Wave device database: the device classes, the manufacturers' product
# index and the product files the program reads from
# "zwave_device/config/", written at build time into the build's resources
# by cmake/zwave_database.py from the data of Debian's libopenzwave1.6
# (under /etc/openzwave), with the package's copyright file beside them as
# COPYING (LGPL-3+). Only the data is read: the package's library is never
# linked or loaded, and nothing of it enters the source tree.

set(TESS_ZWAVE_DATA_DIR /etc/openzwave)
set(TESS_ZWAVE_COPYRIGHT /usr/share/doc/libopenzwave1.6/copyright)

# tess_place_zwave_database(<target> <destination folder>): a target, built
# by default, that writes the database into the destination, again when the
# package's index, its class file or the converter change. Without the
# package the configure run says so and the target writes nothing; the
# class-table tests then fail on it.
function(tess_place_zwave_database target dest)
  find_program(TESS_PYTHON3 python3 REQUIRED)
  set(stamp ${CMAKE_BINARY_DIR}/zwave_database.stamp)
  set(converter ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zwave_database.py)
  if(NOT EXISTS ${TESS_ZWAVE_DATA_DIR}/device_classes.xml OR NOT EXISTS ${TESS_ZWAVE_COPYRIGHT})
    message(WARNING "Z-Wave data missing under ${TESS_ZWAVE_DATA_DIR} (Debian package libopenzwave1.6); "
                    "the Z-Wave device database will not be written")
    add_custom_target(${target})
    return()
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${TESS_PYTHON3} ${converter} ${TESS_ZWAVE_DATA_DIR} ${dest} ${TESS_ZWAVE_COPYRIGHT} ${stamp}
    DEPENDS ${converter} ${TESS_ZWAVE_DATA_DIR}/device_classes.xml
            ${TESS_ZWAVE_DATA_DIR}/manufacturer_specific.xml ${TESS_ZWAVE_COPYRIGHT}
    COMMENT "Writing the Z-Wave device database"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

tess_place_zwave_database(tess_zwave_database ${CMAKE_BINARY_DIR}/resources/zwave_device/config)

# The Z-Wave area reads the class file at start-up, so whatever links it
# (the program, its tests) gets the database written first. The area is
# defined later in the configure run, hence the deferred call.
function(_tess_zwave_database_attach)
  if(TARGET app_zwave)
    add_dependencies(app_zwave tess_zwave_database)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tess_zwave_database_attach)
