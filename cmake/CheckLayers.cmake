# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source includes a header of a folder its own folder may not use, so that the layers
# stay as docs/ARCHITECTURE.md draws them: platform at the ground; workspace and keys on it;
# bundle on keys; launch on workspace; app on top. main.cpp may use them all.
#
# The tests' folders are held the same way, each at the layer it is named after: a test in
# tests/workspace may include workspace and platform headers and the test support of their height
# (tests/support: the window fixtures are at app's height, the bundle fixtures at bundle's, the
# rest on the ground), so that it builds and links without the window. A probe (*_probe.cpp) is
# the window itself, run by a test in a process of its own, and is at app's height wherever it is.
#
# Between the ground and the window the layers work on models and plain strings, never on widgets:
# a source in workspace, keys, bundle or launch may include neither the controls
# (platform/controls/) nor a QtWidgets header (<QtWidgets/...>, or any header that lies in
# WIDGETS_DIR, Qt's QtWidgets include folder). Their tests may, to show the models in a list box.
#
#   cmake -DSOURCE_DIR=<folder holding the layer folders> [-DTESTS=ON] [-DWIDGETS_DIR=<folder>]
#         -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

set(allowed_platform  platform)
set(allowed_workspace platform workspace)
set(allowed_keys      platform keys)
set(allowed_bundle    platform keys bundle)
set(allowed_launch    platform workspace launch)
set(allowed_app       platform workspace keys bundle launch app)
set(layers platform workspace keys bundle launch app)
set(without_widgets workspace keys bundle launch)
# As tests/support/CMakeLists.txt builds them; a support header not named here is on the ground.
set(support_of_bundle BundleFixtures.h)
set(support_of_app AtSpiDriver.h Contrast.h DarkPalette.h DesktopFormFixture.h FormControls.h
    FormFixture.h LookedWindow.h MenuInput.h WorkspaceControls.h)

# Appends to `violations` every include of a widget in `source`.
function(check_no_widgets source)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    file(STRINGS "${source}" includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*(\"platform/controls/|<)")
    foreach(line IN LISTS includes)
        set(widget FALSE)
        if(line MATCHES "\"platform/controls/")
            set(widget TRUE)
        elseif(line MATCHES "<([^>]+)>")
            set(header "${CMAKE_MATCH_1}")
            if(header MATCHES "^QtWidgets(/|$)")
                set(widget TRUE)
            elseif(WIDGETS_DIR AND header MATCHES "^[^/]+$" AND
                   EXISTS "${WIDGETS_DIR}/${header}")
                set(widget TRUE)
            endif()
        endif()
        if(widget)
            string(APPEND violations "\n  ${name}: ${line} (works on models, not widgets)")
        endif()
    endforeach()
    set(violations "${violations}" PARENT_SCOPE)
endfunction()

if(WIDGETS_DIR AND NOT EXISTS "${WIDGETS_DIR}/QWidget")
    message(FATAL_ERROR "no QtWidgets headers in ${WIDGETS_DIR}")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "no source folder ${SOURCE_DIR}")
endif()

set(violations "")
set(checked 0)
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.h")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        set(height ${layer})
        if(TESTS AND source MATCHES "_probe\\.cpp$")
            set(height app)
        endif()
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
            if(TESTS AND target STREQUAL "support")
                string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"support/([^\"]+)\".*" "\\1"
                       header "${line}")
                set(target platform)
                foreach(above bundle app)
                    if(header IN_LIST support_of_${above})
                        set(target ${above})
                    endif()
                endforeach()
            endif()
            if(target IN_LIST layers AND NOT target IN_LIST allowed_${height})
                file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
                string(APPEND violations "\n  ${name}: ${line} (${height} may use: ${allowed_${height}})")
            endif()
        endforeach()
        if(NOT TESTS AND height IN_LIST without_widgets)
            check_no_widgets("${source}")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(violations)
    message(FATAL_ERROR "includes that point up a layer or reach a widget:${violations}")
endif()
message(STATUS "layers hold: ${checked} sources checked")
