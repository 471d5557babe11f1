// The runtime object: everything the program keeps between calls lives here
// (variables, settings, the error block, the routine stack, the clock, the
// file system, and each module's own state). Nothing else is global.
//
// The running runtime is reached through xb::rt(), set for the current thread
// by a RuntimeScope. A test may keep two runtimes (two workstations on one
// data directory) and switch between them with nested scopes.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <typeindex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "xbase/clock.h"
#include "xbase/error.h"
#include "xbase/fields.h"
#include "xbase/filesystem.h"
#include "xbase/registry.h"
#include "xbase/value.h"
#include "xbase/variables.h"

namespace xb {

// The SET values. Defaults are the ones the program runs with.
struct Settings {
  bool exact = false;
  bool fixed = false;
  int decimals = 2;
  std::string date_format = "dd/mm/yyyy";
  int epoch = 1950;
  bool century = true;
  std::string path;
  std::string default_dir;
  bool exclusive = false;
  bool softseek = false;
  bool unique = false;
  bool deleted = false;
  bool cancel = true;
  int typeahead = 256;
  int event_mask = 128;  // SET EVENTMASK: the event classes INKEY reports (keyboard only)
  bool console = true;
  bool confirm = false;
  bool escape = true;
  bool insert = false;
  bool exit_keys = false;  // READEXIT: Up/Down leave a form's first/last field
  bool scoreboard = true;
  bool bell = false;
  bool wrap = false;
  int margin = 0;
  std::string device = "SCREEN";
  std::string color = "W/N,N/W,N,N,N/W";  // SET COLOR as last set (the screen keeps its own attributes)
  int cursor = 1;                          // SET CURSOR as last set: 0 off, 1 normal, 2-4 other shapes
  bool printer = false;                    // SET PRINTER ON/OFF
  std::string printfile;                   // SET PRINTER TO
};

// One entry of the routine stack, for PROCNAME/PROCLINE and the "Apelat din"
// lines of a fatal error.
struct CallInfo {
  std::string name;
  int line = 0;
};

class Runtime {
 public:
  // A runtime with the process-wide registry (shared by every runtime of the
  // process), the real clock and the machine's file system.
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Settings settings;
  VariableStore vars;
  std::shared_ptr<Registry> registry;
  Value error_block;  // NIL: no error block, errors are thrown
  std::vector<CallInfo> calls;

  // Replaceable services. The runtime owns what it is given.
  Clock& clock() { return *clock_; }
  void set_clock(std::unique_ptr<Clock> c) { clock_ = std::move(c); }
  FileSystem& fs() { return *fs_; }
  void set_fs(std::unique_ptr<FileSystem> f) { fs_ = std::move(f); }
  // Console output (QOUT, ?, the start and end lines): standard output unless
  // replaced (tests capture it).
  std::ostream& out() { return *out_; }
  void set_out(std::ostream* o) { out_ = o; }

  // The table layer's field access; nullptr until the table layer is set up.
  FieldResolver* fields = nullptr;

  // Each module's own state, created on first use (with the runtime as
  // constructor argument when the type takes one) and destroyed with the
  // runtime, newest first. Before any state is destroyed, every state that
  // has a member `void on_runtime_end()` is told, newest first, while all
  // states still exist: tables write what is pending through key expressions
  // that need the expression module's state.
  template <class T>
  T& state() {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it != states_.end()) return *static_cast<T*>(it->second);
    T* t;
    if constexpr (std::is_constructible_v<T, Runtime&>) {
      t = new T(*this);
    } else {
      t = new T();
    }
    owned_.push_back(std::unique_ptr<StateBase>(new StateHolder<T>(t)));
    states_.emplace(std::type_index(typeid(T)), t);
    return *t;
  }
  template <class T>
  T* find_state() {
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  struct StateBase {
    virtual ~StateBase() = default;
    virtual void end() = 0;
  };
  template <class T>
  struct StateHolder final : StateBase {
    explicit StateHolder(T* p) : ptr(p) {}
    void end() override {
      if constexpr (requires(T& t) { t.on_runtime_end(); }) ptr->on_runtime_end();
    }
    std::unique_ptr<T> ptr;
  };

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<FileSystem> fs_;
  std::ostream* out_;
  std::unordered_map<std::type_index, void*> states_;
  std::vector<std::unique_ptr<StateBase>> owned_;
};

// The running runtime of this thread. Calling it with none set is a
// programming error and aborts.
Runtime& rt();
bool has_rt();

// Makes a runtime the running one for the lifetime of the scope.
class RuntimeScope {
 public:
  explicit RuntimeScope(Runtime& r);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

 private:
  Runtime* previous_;
};

// The process-wide registry that new runtimes share. Each program's main()
// fills it once through the modules' register_*_functions.
std::shared_ptr<Registry> process_registry();

// Pushes a routine onto the routine stack for its lifetime.
class CallFrame {
 public:
  // The line defaults to the caller's source line.
  explicit CallFrame(std::string name, int line = __builtin_LINE());
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  // Records the line being run (PROCLINE).
  void line(int l);

 private:
  std::size_t index_;
};

// PROCNAME(level) / PROCLINE(level): 0 is the innermost routine; "" and 0
// beyond the outermost.
std::string procname(int level = 0);
int procline(int level = 0);

// BEGIN SEQUENCE ... RECOVER USING v ... END: runs the body; when it breaks
// (xb::Break) or an error goes unhandled (xb::ErrorException, whose error
// object becomes the break value), runs recover with the value and returns
// its result. ProgramEnd passes through. The routine stack is cut back to
// where it was.
template <class Body, class Recover>
Value protect(Body&& body, Recover&& recover) {
  const std::size_t depth = rt().calls.size();
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return Value();
    } else {
      return Value(body());
    }
  } catch (Break& b) {
    rt().calls.resize(depth);
    Value v = std::move(b.value);
    if constexpr (std::is_void_v<decltype(recover(v))>) {
      recover(v);
      return Value();
    } else {
      return Value(recover(v));
    }
  } catch (ErrorException& e) {
    rt().calls.resize(depth);
    Value v(std::static_pointer_cast<Object>(std::make_shared<ErrorObject>(std::move(e.error))));
    if constexpr (std::is_void_v<decltype(recover(v))>) {
      recover(v);
      return Value();
    } else {
      return Value(recover(v));
    }
  }
}

}  // namespace xb
