// Gl.h: the one place the renderer takes OpenGL ES 3.0 from (the same header serves WebGL2 builds).
#pragma once

#include <GLES3/gl3.h>
