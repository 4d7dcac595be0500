// Mesa's OpenGL drivers keep process-wide allocations alive until exit; the
// leak checker is told to look past them (our own code is not listed).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libEGL_mesa\n"
         "leak:libGLX_mesa\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libglapi\n"
         "leak:libX11\n"
         "leak:libdrm\n";
}
