// A runtime for fuzz targets that evaluate arbitrary text: its registry
// holds only the pure routines of the process registry (nothing that
// touches files, the screen or the program's state), and evaluation is
// bounded in depth, steps and string size.
#pragma once

#include <memory>
#include <mutex>
#include <sstream>

#include "xbase/expr/state.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

namespace fuzz {

inline std::shared_ptr<xb::Registry> pure_routines() {
  static std::once_flag once;
  static std::shared_ptr<xb::Registry> pure;
  std::call_once(once, [] {
    xb::register_runtime_functions(*xb::process_registry());
    pure = std::make_shared<xb::Registry>();
    for (const xb::Function* f : xb::process_registry()->all()) {
      if (f->pure) pure->add(f->name, f->fn, xb::Purity::Pure);
    }
  });
  return pure;
}

inline void make_pure(xb::Runtime& runtime) {
  runtime.registry = pure_routines();
  xb::expr::EvalLimits& limits = runtime.state<xb::expr::ExprState>().limits;
  limits.max_depth = 200;
  limits.max_steps = 5000;
  limits.max_string = 64 * 1024;
}

// The running runtime of one fuzz input, pure, its output discarded.
struct PureRuntime {
  PureRuntime() : scope(runtime) {
    make_pure(runtime);
    runtime.set_out(&sink);
  }
  std::ostringstream sink;  // first in, last out: the runtime may write while it ends
  xb::Runtime runtime;
  xb::RuntimeScope scope;
};

}  // namespace fuzz
