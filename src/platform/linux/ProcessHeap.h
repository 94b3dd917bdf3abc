#pragma once

namespace desktop {

// Buffers of a megabyte and more (the software renderer's texture of each web view frame)
// are mapped for themselves and given back to the system when freed. glibc otherwise raises
// its mapping threshold after the first such free and carves later ones out of the heap,
// where the small allocations made between two frames pin the freed holes: the heap then
// grows with every burst of page updates and never shrinks. Called first thing in main().
void keepLargeBuffersOffTheHeap();

}  // namespace desktop
