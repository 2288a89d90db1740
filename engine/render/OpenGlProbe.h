#pragma once

namespace engine {

// Whether the OpenGL this display offers is a rasteriser running on the processor (Mesa's llvmpipe,
// softpipe or swrast: a virtual X server, a machine without a GPU driver). Asked in a short-lived
// child process where one can be started (Linux), so that the game's own process never loads the GL
// driver only to learn that it will not use it; elsewhere, and should the child not start, asked
// here. False when there is no OpenGL at all or the child gave no answer in time.
bool openGlIsSoftware();

}  // namespace engine
