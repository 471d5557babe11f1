// The module state of the window framework, one per runtime
// (xb::rt().state<UiState>()). Everything the framework keeps between calls
// lives here: the active window, the running multi-window sets, the
// H_BEGWINDOW stack, the palettes, the key lists and switches, the mouse
// flag, the batch messages and the remembered help pages.
//
// Key actions run inside any read, so every routine that changes this state
// restores what it changed before it returns (or unwinds), and nothing here
// is held across a call that may read a key.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui {

// One palette: its name (upper case, trimmed) and its twelve colours, in the
// order of the colour slots 2..13.
struct Palette {
  std::string name;
  std::array<std::string, 12> colors;
};

struct BeginEntry {
  xb::Value window;
  xb::Value background;
  xb::Value suspended;
};

struct UiState {
  // The active window, or the last one that was active (the remembered
  // window: it becomes the parent of the next window created).
  xb::Value window;
  bool active = false;
  std::vector<xb::Value> multi_sets;  // running multi-window sets, innermost last
  std::vector<BeginEntry> begin_stack;

  std::vector<Palette> palettes;
  int palette = 1;     // current palette number (0 when none is loaded)
  int color_slot = 2;  // current colour slot
  std::optional<bool> box_sd;

  xb::Value global_keys{xb::make_array()};
  xb::Value saved_global_keys;   // the full list while the global keys are switched off
  bool global_keys_on = true;    // H_SWICHGLOBALKEYS
  bool function_keys_enabled = true;  // off while the F-key menu runs

  std::optional<bool> mouse = false;  // nullopt: read H_MOUSE at the next test

  bool batch_stop = false;
  xb::Value batch_messages{xb::make_array()};
  xb::Value batch_block;

  std::map<std::string, int> help_pages;  // remembered help-index entry per window kind

  bool linux_edition = false;
};

UiState& ui_state();

// The utility edition takes the Linux branches of the window layer (the
// colour groups of the colour table).
void set_linux_edition(bool on);

}  // namespace ui
