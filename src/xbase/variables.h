// PUBLIC and PRIVATE variables with dynamic scope.
//
// Names are case-insensitive. A PRIVATE belongs to a frame: it hides any
// variable of the same name while the frame lives and vanishes with it. A
// PUBLIC lives until it is released or the runtime ends. Assigning a name that
// is not visible creates a PRIVATE in the innermost frame (the base frame when
// no routine has opened one). Each variable is a shared cell, so a
// by-reference argument (@name) stays valid while the callee runs.
//
// C++ routines that declare PRIVATE variables open a PrivateFrame:
//   xb::PrivateFrame frame{"X_OPER", "XB_SIT"};
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/names.h"
#include "xbase/value.h"

namespace xb {

class VariableStore {
 public:
  VariableStore();

  // The visible cell of a name, or nullptr when no variable has that name.
  std::shared_ptr<Value> find(std::string_view name) const;
  bool exists(std::string_view name) const { return find(name) != nullptr; }
  // The value, or NIL when no such variable exists.
  Value get(std::string_view name) const;
  // Assigns the visible variable, or creates a PRIVATE in the innermost frame.
  void assign(std::string_view name, Value v);

  // PUBLIC: created with the value (the classic initial value is false) when
  // no public of the name exists; an existing public keeps its value.
  void declare_public(std::string_view name, Value initial = Value(false));
  // PRIVATE in the innermost frame; a second declaration in the same frame
  // resets the value.
  void declare_private(std::string_view name, Value initial = Value());
  // PRIVATE in a given frame (a depth from push_frame), for a frame that may
  // no longer be the innermost one.
  void declare_private_in(std::size_t frame, std::string_view name, Value initial = Value());
  // RELEASE: a private of the innermost frame is dropped (the hidden variable
  // shows again); otherwise a public of the name is dropped.
  void release(std::string_view name);
  bool is_public(std::string_view name) const;

  // Frames, innermost last. The returned depth is given back to pop_frame.
  std::size_t push_frame();
  void pop_frame(std::size_t depth);
  std::size_t depth() const { return frames_.size(); }

  // Changes whenever the cell some name finds may have changed: a variable
  // declared or released, or a frame popped. A cell found while it stays
  // the same is still the cell find() gives for that name, so a caller
  // that uses the same names over and over may keep the cells it found.
  std::uint64_t bindings() const { return bindings_; }

 private:
  struct Binding {
    std::size_t frame;
    std::shared_ptr<Value> cell;
  };
  struct Entry {
    std::shared_ptr<Value> public_cell;
    std::vector<Binding> privates;  // innermost last
  };
  using Map = std::unordered_map<std::string, Entry, NameHash, NameEqual>;

  Entry& entry(std::string_view name);

  Map vars_;
  std::vector<std::vector<std::string>> frames_;  // names declared per frame
  std::uint64_t bindings_ = 1;
};

// Opens a frame of PRIVATE variables on the running runtime for the lifetime
// of this object, declaring the given names (initially NIL).
class PrivateFrame {
 public:
  PrivateFrame();
  PrivateFrame(std::initializer_list<std::string_view> names);
  ~PrivateFrame();
  PrivateFrame(const PrivateFrame&) = delete;
  PrivateFrame& operator=(const PrivateFrame&) = delete;

  // Declares one more PRIVATE in this frame.
  void declare(std::string_view name, Value initial = Value());

 private:
  VariableStore& store_;
  std::size_t depth_;
};

}  // namespace xb
