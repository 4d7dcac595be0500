# velmora_graphics: the editor toolkit (platform/igraphics), on the framework.
#
# Its drawing libraries: NanoVG with its OpenGL 3 back end (from
# mrpt-nanogui, whose own CMake package is unusable, so the header folder and
# library are found directly), OpenGL through GLVND, EGL for off-screen
# drawing, GLX and Xlib for windows. stb comes as headers only: the decoder
# and the PNG writer are compiled as private static copies, and Debian's
# libstb.so is never linked (its stb_truetype differs from the one inside the
# NanoVG library).
find_path(VELMORA_NANOVG_INCLUDE_DIR nanovg.h PATH_SUFFIXES mrpt/nanogui/include REQUIRED)
find_library(VELMORA_NANOVG_LIBRARY mrpt-nanogui REQUIRED)
find_path(VELMORA_STB_INCLUDE_DIR stb/stb_image.h REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
find_package(X11 REQUIRED)

add_library(velmora_graphics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IBubbleControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ICornerResizerControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGEditorDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGEditorDelegateWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsImageDecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsLinux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsNanoVG.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsPaths.cpp)
target_include_directories(velmora_graphics SYSTEM PRIVATE ${VELMORA_NANOVG_INCLUDE_DIR} ${VELMORA_STB_INCLUDE_DIR})
target_link_libraries(velmora_graphics
  PUBLIC velmora_framework
  PRIVATE ${VELMORA_NANOVG_LIBRARY} OpenGL::OpenGL OpenGL::EGL OpenGL::GLX X11::X11)
