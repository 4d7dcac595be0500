# The plug-in bundle, laid out in the build tree root:
#
#   Velmora.aaxplugin/
#     Contents/Info.txt             metadata: identifier, executable, name, version
#     Contents/Linux/Velmora.so     the module; exports only the seven ACF entry points
#     Contents/Resources/           images and font (see velmora_add_bundle_resources)
#
# Target: velmora_bundle (part of ALL).

set(VELMORA_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Velmora.aaxplugin CACHE INTERNAL "The plug-in bundle folder")
set(VELMORA_BUNDLE_RESOURCES_DIR ${VELMORA_BUNDLE_DIR}/Contents/Resources CACHE INTERNAL "The bundle's resources folder")
set(VELMORA_BUNDLE_MODULE ${VELMORA_BUNDLE_DIR}/Contents/Linux/Velmora.so CACHE INTERNAL "The bundle's module")

add_library(velmora_bundle MODULE)
target_link_libraries(velmora_bundle PRIVATE velmora_objects)
set_target_properties(velmora_bundle PROPERTIES
  OUTPUT_NAME Velmora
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
"identifier=com.Dranwick.aax.Velmora
name=Velmora
executable=Linux/Velmora.so
version=${PROJECT_VERSION}
")
file(MAKE_DIRECTORY ${VELMORA_BUNDLE_RESOURCES_DIR})

# velmora_add_bundle_resources(NAME <unique name> FILES <absolute paths...> [DEPENDS <targets or files...>])
# Copies the files into the bundle's resources folder whenever they change,
# before the bundle counts as built.
function(velmora_add_bundle_resources)
  cmake_parse_arguments(R "" "NAME" "FILES;DEPENDS" ${ARGN})
  if(NOT R_NAME OR NOT R_FILES)
    message(FATAL_ERROR "velmora_add_bundle_resources needs NAME and FILES")
  endif()
  set(outputs)
  foreach(file ${R_FILES})
    get_filename_component(name ${file} NAME)
    set(out ${VELMORA_BUNDLE_RESOURCES_DIR}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${out}
      DEPENDS ${file} ${R_DEPENDS}
      COMMENT "Bundle resource ${name}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(velmora_bundle_resources_${R_NAME} ALL DEPENDS ${outputs})
  add_dependencies(velmora_bundle velmora_bundle_resources_${R_NAME})
endfunction()

# The project's art target renders the panel images and copies the font into
# a folder of its own; once the whole tree is read, hook its output into the
# bundle when the target exists.
function(velmora_bundle_hook_generated_resources)
  if(NOT TARGET velmora_resources)
    return()
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/bundle-resources.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/resources-gen ${VELMORA_BUNDLE_RESOURCES_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS velmora_resources ${CMAKE_BINARY_DIR}/resources-gen.stamp
    COMMENT "Copying the panel images and font into the bundle"
    VERBATIM)
  add_custom_target(velmora_bundle_generated_resources ALL DEPENDS ${stamp})
  add_dependencies(velmora_bundle velmora_bundle_generated_resources)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmora_bundle_hook_generated_resources)
