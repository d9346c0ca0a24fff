// How the program's memory is set up before a run.
#pragma once

namespace app {

// Backs the heap with transparent huge pages where the system offers them on
// request. A session touches a megabyte or two of fresh memory (design
// tables, curve and aperture work, file buffers); taken as 4 KiB pages that
// is some 200 page faults, each dearer than the records written meanwhile,
// while one huge page is one fault. Where huge pages are not offered nothing
// changes. Does nothing under the sanitizers, whose allocators own the heap,
// and nothing in a build with the option LENS_HUGE_PAGE_HEAP off.
void backHeapWithHugePages();

}  // namespace app
