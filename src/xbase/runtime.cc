/*
 * Tracks which runtime is current, its stack of calls, and the route an error takes. RuntimeScope
 * installs a runtime, rt() hands it out, and CallFrame objects push and cut back its `calls`. A
 * raised error goes to the error block if one is set, whose answer selects retry, default or
 * substitution; otherwise ErrorException is thrown.
 */
#include "xbase/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace xb {

namespace {
// One per thread: a new thread has no runtime until it opens a RuntimeScope, and rt() aborts
// there.
thread_local Runtime* current = nullptr;
}  // namespace

std::shared_ptr<Registry> process_registry() {
  static std::shared_ptr<Registry> registry = std::make_shared<Registry>();
  return registry;
}

Runtime::Runtime()
    : registry(process_registry()),
      clock_(std::make_unique<RealClock>()),
      fs_(std::make_unique<PosixFileSystem>()),
      out_(&std::cout) {}

Runtime::~Runtime() {
  // Module states may reach the runtime while they close (tables flush through
  // the file system), so they go first, newest first, with this runtime
  // running.
  RuntimeScope scope(*this);
  // Every state gets its end() while all the others still exist; destruction starts only
  // afterwards.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->end();
  while (!owned_.empty()) owned_.pop_back();
  states_.clear();
}

Runtime& rt() {
  if (!current) {
    std::fputs("internal error: no runtime is running\n", stderr);
    std::abort();
  }
  return *current;
}

bool has_rt() { return current != nullptr; }

// Remembering the previous runtime lets scopes nest, provided they close in reverse order.
RuntimeScope::RuntimeScope(Runtime& r) : previous_(current) { current = &r; }
RuntimeScope::~RuntimeScope() { current = previous_; }

CallFrame::CallFrame(std::string name, int line) : index_(rt().calls.size()) {
  rt().calls.push_back(CallInfo{std::move(name), line});
}

CallFrame::~CallFrame() {
  auto& calls = rt().calls;
  // Cuts back to this frame's own depth, which also drops entries left above it.
  if (calls.size() > index_) calls.resize(index_);
}

void CallFrame::line(int l) {
  auto& calls = rt().calls;
  if (index_ < calls.size()) calls[index_].line = l;
}

std::string procname(int level) {
  const auto& calls = rt().calls;
  if (level < 0 || static_cast<std::size_t>(level) >= calls.size()) return {};
  // Level 0 is the innermost call: with three calls, level 0 reads index 2 and level 2 reads index
  // 0.
  return calls[calls.size() - 1 - static_cast<std::size_t>(level)].name;
}

int procline(int level) {
  const auto& calls = rt().calls;
  if (level < 0 || static_cast<std::size_t>(level) >= calls.size()) return 0;
  return calls[calls.size() - 1 - static_cast<std::size_t>(level)].line;
}

// ---- Raising errors ----------------------------------------------------------

ErrorOutcome raise(Error e) {
  ++e.tries;
  Runtime& r = rt();
  if (!r.error_block.is_block()) throw ErrorException{std::move(e)};
  auto obj = std::make_shared<ErrorObject>(e);
  Value result = eval(r.error_block, {Value(std::static_pointer_cast<Object>(obj))});
  const Error& seen = obj->error;  // the block may have changed the flags
  // A logical answer whose flag is off is not lost: if substitution is allowed, it becomes the
  // value itself.
  if (result.is_logical()) {
    if (result.logical() && seen.can_retry) return {ErrorAction::Retry, Value()};
    if (!result.logical() && seen.can_default) return {ErrorAction::Default, Value()};
  }
  if (seen.can_substitute) return {ErrorAction::Substitute, std::move(result)};
  throw ErrorException{seen};
}

Value raise_value(Error e) {
  e.can_substitute = true;
  return raise(std::move(e)).value;
}

bool raise_retry(Error e) {
  e.can_retry = true;
  e.can_default = true;
  // False covers every answer other than a retry that returns at all.
  return raise(std::move(e)).action == ErrorAction::Retry;
}

void raise_fatal(Error e) {
  e.can_retry = false;
  e.can_default = false;
  e.can_substitute = false;
  raise(e);
  // Reached when the block switched a flag back on and raise returned; `e` was passed as a copy,
  // so the error is thrown as first given.
  throw ErrorException{std::move(e)};
}

void throw_error(Error e) { throw ErrorException{std::move(e)}; }

}  // namespace xb
