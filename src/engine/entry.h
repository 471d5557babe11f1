// The entry into an engine file and the menus that lead to it.
//
// run_engine_file (OP_SAL(mode, nr, lNoAsk, opCode)) runs the current
// engine file: mode NIL browses it (the file window), "O" runs operation nr
// (TFL kind "1"), "I" initial operation nr (kind "0"); any other mode gives
// "Apel op_sal ERONAT !" and opens nothing. It opens the file (exclusively
// for "I"; for "O" file-locked), TFL, the catalogs cf, funi and dict, loads
// the descriptors, runs the open hook (TFL row " 01", OPER1 false ends) and
// at the end the close hook (" 02"); whatever way it ends, what it opened is
// closed and what was open before is put back. An operation row that does
// not exist gives "Modificari de alt utilizator. Operatie abandonata !". An
// operation asks "Executati ?" (Da/Nu; Da highlighted with TIPF "D") unless
// TIPF has "-" or lNoAsk; it runs OPER1, the per-record pass (SAL_CALCN,
// by name, given the progress fields: code + "03" to code + "08" that are
// open and have a screen label) when OPER2-OPER5 are not all empty and
// X_ARTCALC stayed true, then OPER6, between the event log's entries. The
// question's window (or, without a question, a window with the operation's
// name) stays on the screen while it runs and holds the progress lines. At
// the end the tables the formulas' procedures opened are closed
// (close_external_tables).
//
// engine_pull_down (PULLDWNOP(n)): the pull-down of entry n: its plural
// name (the browse), "Operatia : " + each visible operation without "A",
// "Descriere: cimpuri" and "           operatii/ferestre/liste" (the
// catalog editors, by name), until Esc.
//
// file_names (SAL_GETNAMEXFIS(selection)): the plural and singular names of
// the engine files from the file catalog (USER and USER_SG; without USER_SG
// the singular is the plural); the selection is a text of codes ("J_;") or a
// block given the code; false only when the catalog cannot be opened.
//
// record_exists (VF_SAL): whether `key` is an order-1 key of engine file
// `code`; the message "<singular> EXISTENT[A] in <plural> !" or
// "... INEXISTENT[A] ...".
#pragma once

#include <string>

#include "xbase/value.h"

namespace engine {

xb::Value run_engine_file(const xb::Value& mode, const xb::Value& nr, const xb::Value& no_ask, const xb::Value& code);
bool engine_pull_down(int entry);
bool file_names(const xb::Value& selection);

struct RecordLookup {
  bool found = false;
  int counter = 0;
  std::string message;
};
RecordLookup record_exists(const std::string& code, const xb::Value& key);

}  // namespace engine
