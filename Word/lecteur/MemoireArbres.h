#pragma once
// Where the XML trees the readers build take their memory: large blocks that the kernel may
// back with huge pages, carved in order and given back whole once nothing in them is alive.
// A long document's tree is tens of megabytes of small nodes written once: in 4 KB pages, one
// page fault every few dozen nodes is most of what parsing it costs.
//
//   MemoireArbres::installer();   // before parsing; any thread, any number of times
//
// Memory the parser took before (or takes beside, in pieces too large for a block) is given
// back to the system's allocator as usual: trees made before and after may be freed in any order.
//
// Thread-safe.

#include <cstddef>

namespace MemoireArbres {

// Makes the parser take its memory here from now on. The first call does it; later ones do nothing.
void installer();

// Marks the huge pages that lie wholly inside a large buffer not yet written as to be backed by
// huge pages (a hint: nothing changes for the buffer's owner). Small buffers are left alone.
void grandesPages(char *debut, std::size_t taille);

// What the blocks hold now, for tests: blocks mapped, and pieces handed out and not given back.
struct Etat {
    std::size_t blocs = 0;
    std::size_t pieces = 0;
};
Etat etat();

} // namespace MemoireArbres
