# The include rule, proved on the build itself: each case compiles one include
# as a source of a layer (it sees that layer's include roots and nothing else)
# and expects it to build or to fail for want of the header. The cases that
# build show the probe itself works, so the failing ones cannot pass for some
# other reason.
set(LAYER_PROBE_CASES
    # layer         header                                  expected
    "engine_core     engine/core/Transform.h                 builds"
    "engine_core     engine/motion/TweenScheduler.h          fails"
    "engine_core     engine/input/Input.h                    fails"
    "engine_core     engine/scene/SceneLibrary.h             fails"
    "engine_physics  engine/render/Mesh.h                    builds"
    "engine_render   engine/physics/Collider.h               fails"
    "engine_services engine/platform/Platform.h              builds"
    "engine_platform engine/services/Haptics.h               fails"
    "engine_ui       engine/render/Material.h                builds"
    "engine_ui       engine/core/World.h                     builds"
    "game            Scripts/Core/Raft.h                     builds"
    "game            render/FrameData.h                      fails"
    "game            app/common/GameApp.h                    fails"
    "render_core     engine/ui/Canvas.h                      builds"
    "render_core     render/gles/Gl.h                        fails"
    "app_common      render/SceneCollector.h                 builds"
    "app_common      render/gles/Gl.h                        fails"
    "app_common      app/desktop/DesktopPlatform.h           fails"
    "desktop         render/gles/Gl.h                        builds"
)
set(probe_index 0)
foreach(case IN LISTS LAYER_PROBE_CASES)
    string(REGEX REPLACE " +" ";" case "${case}")
    list(GET case 0 layer)
    list(GET case 1 header)
    list(GET case 2 expected)
    math(EXPR probe_index "${probe_index} + 1")
    set(probe layer_probe_${probe_index})
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/layers/IncludeProbe.cpp)
    target_link_libraries(${probe} PRIVATE ${layer})
    target_compile_definitions(${probe} PRIVATE "PROBE_HEADER=\"${header}\"")
    add_test(NAME LayerIncludes.${layer}.${header}
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DTARGET=${probe} -DHEADER=${header}
                     -DEXPECTED=${expected} -P ${CMAKE_SOURCE_DIR}/tests/layers/BuildProbe.cmake)
    # One build at a time in the build tree.
    set_tests_properties(LayerIncludes.${layer}.${header} PROPERTIES RESOURCE_LOCK layer_probe_build)
endforeach()

# The link half: no layer's library leans on a symbol that only a layer it does
# not link (directly or through others) defines.
set(LAYER_LIBRARIES ${ENGINE_LAYERS} game render_core render_gles app_common desktop tools)
set(layer_specs)
foreach(layer IN LISTS LAYER_LIBRARIES)
    set(reached)
    set(queue ${layer})
    while(queue)
        list(POP_FRONT queue current)
        get_target_property(links ${current} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(link IN_LIST LAYER_LIBRARIES AND NOT link IN_LIST reached)
                list(APPEND reached ${link})
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    string(REPLACE ";" "," reached "${reached}")
    list(APPEND layer_specs "${layer}:${reached}")
endforeach()
add_test(NAME LayerLinks.EachLayerUsesOnlyTheLayersItLinks
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/CheckLayerLinks.sh $<TARGET_FILE_DIR:engine_core> ${layer_specs})

# The world that almost every source includes stays light: it names the
# services and subsystems it hands out, and the sources that use one include it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/header-weight)
add_test(NAME HeaderWeight.TheWorldHeaderPreprocessesToAtMost40000Lines
         COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DROOT=${RAFTLINE_LAYER_ROOTS}/engine_core
                 -DHEADER=engine/core/World.h -DLIMIT=40000 -DWORK=${CMAKE_BINARY_DIR}/header-weight
                 -P ${CMAKE_SOURCE_DIR}/tests/layers/HeaderWeight.cmake)
