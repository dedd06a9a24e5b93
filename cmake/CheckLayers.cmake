# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source includes a header of a folder its own folder may not use, so that the layers
# stay as docs/ARCHITECTURE.md draws them: platform at the ground; workspace and keys on it;
# bundle on keys; launch on workspace; app on top. main.cpp may use them all.
#
#   cmake -DSOURCE_DIR=<folder holding the layer folders> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

set(allowed_platform  platform)
set(allowed_workspace platform workspace)
set(allowed_keys      platform keys)
set(allowed_bundle    platform keys bundle)
set(allowed_launch    platform workspace launch)
set(allowed_app       platform workspace keys bundle launch app)
set(layers platform workspace keys bundle launch app)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "no source folder ${SOURCE_DIR}")
endif()

set(violations "")
set(checked 0)
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.h")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
            if(target IN_LIST layers AND NOT target IN_LIST allowed_${layer})
                file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
                string(APPEND violations "\n  ${name}: ${line} (${layer} may use: ${allowed_${layer}})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(violations)
    message(FATAL_ERROR "includes that point up a layer:${violations}")
endif()
message(STATUS "layers hold: ${checked} sources checked")
