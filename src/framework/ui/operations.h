// Calls upward by name. A framework routine (a pick list, the F10 menu of
// operations) reaches a screen of a higher library through the name that
// screen registers (OP_SITB, OP_GRSD, ...), never by a direct call.
//
// run_operation(name, args, missing): runs the routine registered under
// `name` with the arguments; while none is registered, shows "Operatie
// indisponibila" on the help row until a key (function and global keys run
// meanwhile) and gives `missing`.
//
// operation_block(name): a block {|op, sub| ...} that runs `name` with its
// arguments through run_operation, the shape a screen's operation
// dispatcher (the PRIVATE X_OPBLOCK) takes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace ui {

xb::Value run_operation(std::string_view name, std::initializer_list<xb::Value> args = {},
                        xb::Value missing = xb::Value(true));

xb::Value operation_block(std::string name);

}  // namespace ui
