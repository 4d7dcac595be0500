# The plug-in's identity is defined once, in plugin/VelmoraConfig.h. The build
# reads the values the bundle needs from there (its folder, module and
# Info.txt), so the two cannot drift apart.
#
# Sets VELMORA_PLUGIN_NAME, VELMORA_BUNDLE_ID and VELMORA_VERSION (x.y.z).

set(VELMORA_CONFIG_HEADER ${CMAKE_CURRENT_LIST_DIR}/../plugin/VelmoraConfig.h)
file(READ ${VELMORA_CONFIG_HEADER} velmora_config_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_CONFIG_HEADER})

# velmora_config_value(OUT NAME REGEX): the first group of REGEX, matched on
# the definition of constant NAME in the header.
function(velmora_config_value out name value_regex)
  if(NOT velmora_config_text MATCHES "constexpr [^\n]* ${name} = ${value_regex};")
    message(FATAL_ERROR "plugin/VelmoraConfig.h: no definition of ${name} matching '${value_regex}'")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

velmora_config_value(VELMORA_PLUGIN_NAME kPluginName "\"([^\"]+)\"")
velmora_config_value(VELMORA_BUNDLE_ID kBundleID "\"([^\"]+)\"")
velmora_config_value(velmora_packed_version kVersion "(0x[0-9A-Fa-f]+)")
# The packed version is major << 16 | minor << 8 | patch.
math(EXPR velmora_major "(${velmora_packed_version} >> 16) & 0xFFFF")
math(EXPR velmora_minor "(${velmora_packed_version} >> 8) & 0xFF")
math(EXPR velmora_patch "${velmora_packed_version} & 0xFF")
set(VELMORA_VERSION ${velmora_major}.${velmora_minor}.${velmora_patch})
unset(velmora_config_text)
