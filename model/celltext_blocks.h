#pragma once
// What the block store of the cell texts (model/celltext_blocks.cpp) tells
// beyond CellTextChunkCount (model/dozTypes.h).
#include <cstddef>

namespace celvane {

// The cell texts of 248 bytes or more alive in the process (each has a block
// of its own): while there are none, no cell anywhere holds a text that long.
size_t LongCellTextCount();

}  // namespace celvane
