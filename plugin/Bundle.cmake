# The plug-in bundle, laid out in the build tree root (the folder names come
# from the top level, the identity from plugin/VelmoraConfig.h):
#
#   Velmora.aaxplugin/
#     Contents/Info.txt             metadata: identifier, executable, name, version
#     Contents/Linux/Velmora.so     the module; exports only the seven ACF entry points
#     Contents/Resources/           the panel images and the font (velmora_resources)
#
# Target: velmora_bundle (part of ALL). The module is its entry points and
# whatever of the plug-in library they reach.

add_library(velmora_bundle MODULE)
target_link_libraries(velmora_bundle PRIVATE velmora_entry_points velmora_plugin)
set_target_properties(velmora_bundle PROPERTIES
  OUTPUT_NAME ${VELMORA_PLUGIN_NAME}
  PREFIX ""
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${VELMORA_BUNDLE_DIR}/Contents/Linux
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Bundle.map)
target_link_options(velmora_bundle PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/Bundle.map)
if(VELMORA_SANITIZER STREQUAL "")
  # Every symbol the module needs must be resolved at link time, not at load.
  target_link_options(velmora_bundle PRIVATE -Wl,--no-undefined)
endif()

file(GENERATE OUTPUT ${VELMORA_BUNDLE_DIR}/Contents/Info.txt CONTENT
"identifier=${VELMORA_BUNDLE_ID}
name=${VELMORA_PLUGIN_NAME}
executable=Linux/${VELMORA_PLUGIN_NAME}.so
version=${VELMORA_VERSION}
")

# The panel images and the font that tools/ renders and copies into
# resources-gen go into the bundle's resources folder before the bundle
# counts as built.
set(stamp ${CMAKE_BINARY_DIR}/bundle-resources.stamp)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_BUNDLE_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELMORA_RESOURCES_GEN} ${VELMORA_BUNDLE_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS velmora_resources ${VELMORA_RESOURCES_GEN_STAMP}
  COMMENT "Copying the panel images and font into the bundle"
  VERBATIM)
add_custom_target(velmora_bundle_resources ALL DEPENDS ${stamp})
add_dependencies(velmora_bundle velmora_bundle_resources)
