// MAIN of VARMOLT: the program's entry, from its declarations to the main
// menu's loop and the orderly end.
//
//   1. declares the identity, the fil_<alias> variables of the program's
//      tables, the evaluation context, the shared PUBLIC state and the
//      engine's file table (one file, the notes "J_");
//   2. insert off, confirm on, tables opened exclusively;
//   3. from here on a failure leaves for the end (step 19);
//   4. writes "VARMOLT V 3.30 inceput : hh:mm:ss" on the console;
//   5. keeps the second command-line argument (the maintenance code);
//   6. H_BEGIN with the data directory and the first screen;
//   7. the background window (rows 1 to the one above the help row);
//   8. X_CITESTE (the run becomes shared);
//   9. the program-wide keys;
//  10. the mouse, when one is usable (every event but the right release);
//  11. the information line;
//  12. the login (X_ACCESTEST);
//  13. maintenance mode opens tables exclusively again;
//  14-15. the engine's files: disabled when the catalog lacks their tables
//      (or the engine's catalogs), else named from the catalog;
//  16. the access modes of the catalogs the engine edits;
//  17-18. the main menu bar, run until it ends: before each turn every lock
//      is released and the keyboard buffer emptied; the chosen command's
//      action runs; " Terminare " ends at once, Esc asks " Sfirsit program ? ";
//  19. H_END: exit code 0, or 1 when the start failed (records, version,
//      login, engine names) or something broke out of the start.
// The end line comes from X_END, H_END's application hook.
//
// Commands and keys whose operation a later part of the program brings run
// it as soon as it is registered; until then they show "Operatie
// indisponibila" on the help row.
#pragma once

#include <optional>
#include <string>

#include "framework/ui/window.h"
#include "xbase/value.h"
#include "xbase/variables.h"

namespace shell {

void MAIN(const std::string& data_dir, const std::optional<std::string>& second);

// Step 1: the identity, the program's slot variables, the evaluation
// context and the engine's state in the frame, the shared state PUBLIC.
void declare_program_state(xb::PrivateFrame& frame);

// Steps 14-15: the engine's files disabled when the catalog lacks their
// tables or the engine's catalogs (or the engine is not in this build),
// else named from the catalog; false when naming them failed.
bool settle_engine_files();

// The main menu's bar commands, as the catalog allows them.
xb::Value main_menu_commands();
// The main menu bar window.
xb::Value main_menu_bar();
// Registers the program-wide keys (Ctrl F4 only in maintenance mode). The
// utility edition has no F4, Shift F4, Ctrl F4 or F5.
void register_global_keys(bool maintenance);

// Step 10: the mouse, when one is usable.
void start_mouse();
// Step 16: which catalogs this run may write (the field, formula and
// window-type catalogs stay writable only in maintenance mode).
void settle_access_modes(bool maintenance);

// Runs the command the bar was left on (and its pull-down's option).
xb::Value run_chosen(const ui::Window& bar);
// Steps 17-18: runs the bar until it or the chosen action answers false;
// every lock is released before each turn, and the keyboard buffer emptied
// when `clear_keyboard`.
void run_menu_loop(const xb::Value& bar, bool clear_keyboard);

}  // namespace shell
