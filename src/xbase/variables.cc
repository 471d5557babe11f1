/*
 * Each name maps to an optional public cell and a list of private bindings ordered by frame;
 * lookup takes the last private, else the public. frames_ lists the names each frame declared, so
 * popping a frame visits only those. Both structures must change together, and bindings_ must rise
 * whenever a lookup could give another cell. PrivateFrame ties the push and the pop to a C++
 * scope.
 */
#include "xbase/variables.h"

#include <algorithm>

#include "xbase/runtime.h"

namespace xb {

// The base frame is made here and pop_frame() keeps it, so frames_.size() - 1 is valid everywhere
// below.
VariableStore::VariableStore() { frames_.emplace_back(); }

VariableStore::Entry& VariableStore::entry(std::string_view name) {
  auto it = vars_.find(name);
  if (it == vars_.end()) it = vars_.emplace(upper_name(name), Entry{}).first;
  return it->second;
}

std::shared_ptr<Value> VariableStore::find(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return nullptr;
  const Entry& e = it->second;
  if (!e.privates.empty()) return e.privates.back().cell;
  return e.public_cell;
}

Value VariableStore::get(std::string_view name) const {
  auto cell = find(name);
  return cell ? *cell : Value();
}

void VariableStore::assign(std::string_view name, Value v) {
  if (auto cell = find(name)) {
    *cell = std::move(v);
    return;
  }
  declare_private(name, std::move(v));
}

void VariableStore::declare_public(std::string_view name, Value initial) {
  Entry& e = entry(name);
  // The public is created even while a private hides it, and shows once that private is gone.
  if (!e.public_cell) {
    e.public_cell = std::make_shared<Value>(std::move(initial));
    ++bindings_;
  }
}

void VariableStore::declare_private(std::string_view name, Value initial) {
  declare_private_in(frames_.size() - 1, name, std::move(initial));
}

void VariableStore::declare_private_in(std::size_t frame, std::string_view name, Value initial) {
  if (frame >= frames_.size()) frame = frames_.size() - 1;
  Entry& e = entry(name);
  for (Binding& b : e.privates) {
    // Redeclaring writes into the existing cell, so references and cells kept by callers stay
    // valid and bindings_ need not change.
    if (b.frame == frame) {
      *b.cell = std::move(initial);
      return;
    }
  }
  // Keep the bindings ordered by frame, so the innermost frame's is last.
  auto pos = std::find_if(e.privates.begin(), e.privates.end(), [&](const Binding& b) { return b.frame > frame; });
  // With bindings in frames 0 and 3, one for frame 2 goes between them and frame 3 stays the
  // visible one.
  e.privates.insert(pos, Binding{frame, std::make_shared<Value>(std::move(initial))});
  frames_[frame].push_back(upper_name(name));
  ++bindings_;
}

void VariableStore::release(std::string_view name) {
  auto it = vars_.find(name);
  if (it == vars_.end()) return;
  Entry& e = it->second;
  const std::size_t top = frames_.size() - 1;
  // Raised even if nothing is dropped below, as when the visible private belongs to an outer
  // frame; that costs callers only a new lookup.
  ++bindings_;
  if (!e.privates.empty() && e.privates.back().frame == top) {
    e.privates.pop_back();
    auto& names = frames_[top];
    // The name leaves the frame's list together with its binding, so declaring it again does not
    // list it twice.
    names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return iequals(n, name); }),
                names.end());
  } else if (e.privates.empty()) {
    e.public_cell.reset();
  }
  if (e.privates.empty() && !e.public_cell) vars_.erase(it);
}

bool VariableStore::is_public(std::string_view name) const {
  auto it = vars_.find(name);
  return it != vars_.end() && it->second.privates.empty() && it->second.public_cell;
}

std::size_t VariableStore::push_frame() {
  frames_.emplace_back();
  return frames_.size() - 1;
}

void VariableStore::pop_frame(std::size_t depth) {
  // Frames are strictly nested; popping an outer frame pops the inner ones too.
  if (frames_.size() > depth && frames_.size() > 1) ++bindings_;
  // With three frames, pop_frame(2) removes frame 2 only. A depth already popped does nothing, and
  // depth 0 still leaves the base frame.
  while (frames_.size() > depth && frames_.size() > 1) {
    const std::size_t frame = frames_.size() - 1;
    for (const std::string& name : frames_.back()) {
      auto it = vars_.find(name);
      if (it == vars_.end()) continue;
      auto& privs = it->second.privates;
      privs.erase(std::remove_if(privs.begin(), privs.end(), [&](const Binding& b) { return b.frame == frame; }),
                  privs.end());
      if (privs.empty() && !it->second.public_cell) vars_.erase(it);
    }
    frames_.pop_back();
  }
}

// store_ is declared before depth_ and so is already bound when push_frame() runs.
PrivateFrame::PrivateFrame() : store_(rt().vars), depth_(store_.push_frame()) {}

// Once the delegated constructor has finished, the destructor runs even if a declaration throws,
// so the frame is still popped.
PrivateFrame::PrivateFrame(std::initializer_list<std::string_view> names) : PrivateFrame() {
  for (std::string_view n : names) store_.declare_private_in(depth_, n);
}

PrivateFrame::~PrivateFrame() { store_.pop_frame(depth_); }

void PrivateFrame::declare(std::string_view name, Value initial) {
  store_.declare_private_in(depth_, name, std::move(initial));
}

}  // namespace xb
