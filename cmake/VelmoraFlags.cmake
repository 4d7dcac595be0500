# Compiler flags shared by every target.
#
# The audio path is specified down to the order of its floating-point
# operations, so the compiler must not fuse a multiply and an add into one
# rounding (-ffp-contract=off) and must never be allowed to reassociate
# (no -ffast-math, -Ofast or -funsafe-math-optimizations anywhere).
add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -ffp-contract=off
  -fno-fast-math
  -fvisibility=hidden
  -fvisibility-inlines-hidden
)

foreach(flags_var CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_CXX_FLAGS_RELWITHDEBINFO)
  if("${${flags_var}}" MATCHES "fast-math|Ofast|unsafe-math")
    message(FATAL_ERROR "${flags_var} asks for value-changing math optimisations: ${${flags_var}}")
  endif()
endforeach()

if(VELMORA_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VELMORA_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELMORA_SANITIZER STREQUAL "")
  message(FATAL_ERROR "VELMORA_SANITIZER must be address, thread or empty, not '${VELMORA_SANITIZER}'")
endif()
