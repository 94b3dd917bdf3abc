#pragma once

namespace desktop {

// Buffers of a megabyte and more (the software renderer's texture of each web view frame)
// are mapped for themselves and given back to the system when freed. glibc otherwise raises
// its mapping threshold after the first such free and carves later ones out of the heap,
// where the small allocations made between two frames pin the freed holes: the heap then
// grows with every burst of page updates and never shrinks. Called first thing in main().
void keepLargeBuffersOffTheHeap();

// Lets go of the code and read-only data pages of the program, its engine module and the C++
// bindings once the cabinet is up: their start (each binding registering every class it wraps,
// the resource bundle read, the PIN check's and the requests' crypto) touched most of them
// once, and the cabinet uses few. Pages no other process maps leave memory; those in use fault
// back in from the file, as the operator's next sign-in or unlock needs them.
void giveBackStartupCode();

}  // namespace desktop
