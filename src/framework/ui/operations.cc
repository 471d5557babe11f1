/*
 * Looks a routine up in the runtime registry at the moment of the call, so one registered later is
 * found too; a block from operation_block does so on each evaluation.
 */
#include "framework/ui/operations.h"

#include <vector>

#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "xbase/runtime.h"

namespace ui {

namespace {

xb::Value run_operation_with(std::string_view name, std::span<const xb::Value> args, xb::Value missing) {
  if (xb::rt().registry->find(name)) return xb::call(name, args);
  // The message stays until a key that is no function or global key.
  BottomRowKeeper bottom_row;
  H_MESWAR("Operatie indisponibila");
  message_key();
  return missing;
}

}  // namespace

xb::Value run_operation(std::string_view name, std::initializer_list<xb::Value> args, xb::Value missing) {
  return run_operation_with(name, std::span<const xb::Value>(args.begin(), args.size()), std::move(missing));
}

xb::Value operation_block(std::string name) {
  // The block holds its own copy of the name, and gives true when no routine is registered under
  // it.
  return xb::Value(xb::make_block([name](std::span<const xb::Value> args) {
    return run_operation_with(name, args, xb::Value(true));
  }));
}

}  // namespace ui
