// How the window shows the picture: a streaming texture through SDL's
// renderer, or our own CPU scale into the window surface. The renderer wins
// only on real graphics hardware; a software OpenGL (llvmpipe and kin) calls
// itself accelerated but scales far slower than the CPU path.
#pragma once

enum class PresentPath { Cpu, Renderer };

// What the player (or a test) asked for in TORVEL_PRESENT: "renderer" or
// "cpu" force a path, anything else leaves the choice to the machine.
enum class PresentWish { Automatic, Cpu, Renderer };
PresentWish ParsePresentWish(const char* value);

// rendererName: SDL's name for the renderer ("opengl", "software", ...);
// glRenderer: the OpenGL renderer string, or nullptr when not OpenGL.
bool RendererIsHardware(const char* rendererName, bool accelerated, const char* glRenderer);

// Whether the machine has a GPU at all: a DRM device in devFolder
// ("/dev/dri" on Linux). Without one the automatic choice skips asking for
// a renderer, whose software OpenGL costs some 60 ms and 60 MB to start.
bool GraphicsDevicePresent(const char* devFolder);
