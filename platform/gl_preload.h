#pragma once
// The OpenGL driver, loaded ahead on a thread of its own while the window is made, so that making
// the context finds it in memory and its compiler started: mapping the driver and its compiler
// library, binding their symbols and starting the compiler is some 20 ms of the start that the
// main thread no longer waits for. (Begun before the toolkit, it would make the toolkit wait:
// the toolkit looks symbols up while it starts, and the loader lets one thread in at a time.)

namespace platform {

// Starts loading the software rasterizer's driver on a thread of its own. Nothing when it was
// started before, when the driver is not where the GL library's folder says, or when the system
// refuses the thread; the context then loads the driver itself, as it always could.
void PreloadGlDriver();

// Waits until the loading started by PreloadGlDriver has ended (at once when none was started):
// before the context is made, and before the program ends.
void AwaitGlDriver();

}  // namespace platform
