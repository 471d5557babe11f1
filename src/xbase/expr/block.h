// Blocks made from compiled text: the block compile() returns for a whole
// text, and the blocks a block literal {|a, b| ...} makes each time it is
// evaluated. Both give their source text through Block::text().
#pragma once

#include "xbase/expr/code.h"

namespace xb::expr {

// The block of a whole compiled text: calling it evaluates the text (PCOUNT()
// in the text counts the call's arguments).
BlockPtr make_compiled_block(UnitPtr unit);

}  // namespace xb::expr
