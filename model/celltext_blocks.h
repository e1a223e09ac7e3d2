#pragma once
// What the block store of the cell texts (model/celltext_blocks.cpp) tells
// beyond CellTextChunkCount (model/dozTypes.h).
#include <cstddef>

namespace celvane {

// The blocks of cell texts of 248 bytes or more alive in the process (every
// copy has one of its own but those of a shared text, which share one; a
// shared text a few bytes shorter has one too): while there are none, no cell
// anywhere holds a text that long.
size_t LongCellTextCount();

}  // namespace celvane
