/*
 * Turns a stored list into bar commands in one walk: an "M" element closes the pull-down before
 * it, and the "2" and "C" elements add items to the one still open. A pull-down enters the result
 * only when it is closed, so an empty or dropped one leaves no trace. The engine level is a
 * separate scan over the declared files.
 */
#include "engine/menu_description.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_files.h"
#include "framework/services/end.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/pull_down.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

// The throw keeps the [[noreturn]] promise should H_END ever come back.
[[noreturn]] void malformed_menu() {
  services::H_END(1, "in structura de meniu !");
  throw std::logic_error("H_END returned");
}

// Gives NIL for a short element or one that is no array, so callers may ask for a slot without
// testing the length first.
const Value& menu_item(const Value& element, std::size_t n) {
  static const Value nil;
  const Value& e = element.deref();
  return e.is_array() && e.arr().size() >= n ? e.arr().at1(n) : nil;
}

std::string menu_letter(const Value& element) {
  const std::string s = menu_item(element, 1).str_or();
  return s.empty() ? std::string() : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(s[0]))));
}

}  // namespace

Value menu_from_description(const Value& description) {
  if (!description.is_array() || description.arr().items.empty() || menu_letter(description.arr().items[0]) != "M") {
    malformed_menu();
  }
  std::vector<Value> commands;
  // The bar command being built: its title, its items, or a dropped one.
  struct Pending {
    Value title;
    std::vector<Value> items;
    bool dropped = false;
  };
  std::optional<Pending> pending;
  auto flush = [&] {
    if (pending && !pending->dropped && !pending->items.empty()) {
      commands.push_back(ui::H_NEWBCMD(pending->title, Value(xb::make_array(std::move(pending->items)))));
    }
    pending.reset();
  };
  for (const Value& element : description.arr().items) {
    const std::string letter = menu_letter(element);
    const std::size_t count = element.deref().is_array() ? element.deref().arr().size() : 0;
    if (letter == "M") {
      flush();
      // The length picks the form: with three slots or fewer the element opens a pull-down and its
      // third slot is not read.
      if (count >= 4) {
        if (menu_item(element, 3).logical_or(false)) {
          // Nothing is left pending here, so items after a command with its own action are skipped
          // up to the next "M".
          commands.push_back(ui::H_NEWBCMD(menu_item(element, 2), menu_item(element, 4)));
        } else {
          pending = Pending{Value(), {}, true};
        }
      } else {
        pending = Pending{menu_item(element, 2), {}, false};
      }
    } else if (letter == "2") {
      const std::string code = xb::trim(menu_item(element, 2).str_or());
      const int n = find_file(code);
      if (n == 0 || !pending || pending->dropped) continue;
      char nn[8];
      // The entry number becomes part of the block's source: entry 7 gives "{|| PullDwnOp ( 7)}".
      std::snprintf(nn, sizeof nn, "%2d", n);
      pending->items.push_back(ui::H_NEWPCMD(Value(file_entry(n).plural()),
                                             xb::eval_text("{|| PullDwnOp (" + std::string(nn) + ")}")));
    } else if (letter == "C") {
      if (pending && !pending->dropped && menu_item(element, 3).logical_or(false)) {
        pending->items.push_back(ui::H_NEWPCMD(menu_item(element, 2), menu_item(element, 4)));
      }
    } else {
      malformed_menu();
    }
  }
  // The last pull-down has no "M" after it to close it.
  flush();
  return Value(xb::make_array(std::move(commands)));
}

int engine_level() {
  int level = 1;
  for (int n = 1; n <= file_count(); ++n) {
    const FileEntry e = file_entry(n);
    const std::string code = xb::trim(e.code());
    if (code.empty()) continue;
    std::string var = "fil_";
    // Code "L_" looks for the variable "fil_l_".
    for (char c : code) var += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!xb::rt().vars.exists(var) || xb::is_empty(xb::rt().vars.get(var))) continue;
    if (e.level().is_number()) level = std::max(level, static_cast<int>(e.level().num()));
  }
  return level;
}

}  // namespace engine
