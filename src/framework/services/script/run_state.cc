/*
 * Holds the script state kept in the runtime: the current run, the two nesting counts and the name
 * waiting for the next run. Run and Nesting change it when built and put it back when destroyed,
 * so they must end in reverse order of creation, as local objects do.
 */
#include "framework/services/script/run_state.h"

#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

namespace services::script {

namespace {

struct ScriptState {
  Run* run = nullptr;
  int constructs = 0;
  int levels = 0;
  std::string next_name;
};

ScriptState& script_state() { return xb::rt().state<ScriptState>(); }

}  // namespace

Run::Run(std::string reference) : reference_(std::move(reference)), outer_(script_state().run) { script_state().run = this; }

Run::~Run() { script_state().run = outer_; }

xb::BlockPtr Run::compiled(std::string_view field) {
  auto it = fields_.find(field);
  if (it != fields_.end()) return it->second;
  const std::string body = field_body(field);
  xb::BlockPtr block = xb::try_compile(body);
  if (!block) {
    xb::eval_text(body);  // raises the syntax error through the error block
    // This block is kept like a compiled one, so the same field in a loop raises its error once
    // and then gives NIL while it stays cached.
    block = xb::make_block([](std::span<const xb::Value>) { return xb::Value(); });  // the block let it pass
  }
  if (fields_.size() >= kCompiledFieldsKept) fields_.clear();
  fields_.emplace(std::string(field), block);
  return block;
}

Run* current_run() { return script_state().run; }

Nesting::Nesting(Kind kind) : count_(kind == Construct ? script_state().constructs : script_state().levels) {
  // The address of the counter tells which limit applies.
  const int limit = &count_ == &script_state().constructs ? kMaxConstructNesting : kMaxLevels;
  // Tested before counting, because a constructor left by an exception gets no destructor call to
  // lower the count.
  if (count_ >= limit) {
    xb::Error e = xb::Error::generic(xb::ErrorCode::Complexity, "BASE", 1210, "Expression too complex");
    e.operation = "recursion too deep";
    xb::raise_fatal(std::move(e));
  }
  ++count_;
}

Nesting::~Nesting() { --count_; }

// Shared by the checker and Run::compiled, so both judge the same text: "x := 1" becomes "(x :=
// 1)".
std::string field_body(std::string_view field) {
  std::string body;
  body.reserve(field.size() + 2);
  body += '(';
  body += field;
  body += ')';
  return body;
}

void name_next_run(std::string reference) { script_state().next_name = std::move(reference); }

std::string take_next_run_name() {
  std::string name = std::move(script_state().next_name);
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  script_state().next_name.clear();
  return name.empty() ? std::string("PRG_EXEC") : name;
}

}  // namespace services::script
