/*
 * Hands a list over to a routine elsewhere instead of printing it. Both entry points build a
 * padded list code from the current file and list number; one passes it to the general commands,
 * the other writes it into the text of a call that is then evaluated. The document route first
 * needs a journal code, which SAL_CODJRN looks up once and keeps.
 */
#include "engine/lists/handed_lists.h"

#include <optional>

#include "engine/engine_files.h"
#include "framework/services/gcmd.h"
#include "framework/services/params.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Value;

std::optional<std::string> kept_journal_code;

// The list's code padded to 5, blanks as "_".
std::string handed_code(std::string text) {
  text = xb::padded(text, 5);
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

}  // namespace

bool print_command_list(const ListDefinition& def) {
  // NRLIST lives as long as this frame, so the frame must stay in scope until GCMD_EXEC has
  // returned.
  xb::PrivateFrame frame;
  frame.declare("NRLIST", Value(def.number));
  if (!xb::rt().vars.exists("FIL_GCMD")) {
    ui::H_MESERR("Comenzi generale nedefinite !", 0.0);
    return false;
  }
  std::string status;
  try {
    return services::GCMD_EXEC(handed_code(current_code() + "L" + def.number), "", status);
  } catch (const xb::Break&) {
    return false;  // a break inside ends the list quietly
  }
}

bool print_document_list(const ListDefinition& def) {
  const Value mode = xb::rt().vars.exists("tdoc_mode") ? xb::rt().vars.get("tdoc_mode") : Value();
  if (!mode.is_logical() || !mode.logical()) return true;
  std::string journal;
  if (!SAL_CODJRN(journal)) return true;
  xb::Array pairs;
  if (!services::XPARAM_SCT("S_PARAM", std::string("TIPURI_DOCUMENTE"), pairs)) return true;
  Value manevra("M");
  Value found;
  if (services::XPARAM_GV(pairs, "MANEVRA", found) && found.is_string()) manevra = found;
  // The same code is passed twice, here padded with blanks and below with "_": file code "AB" and
  // number "07" give "AB07 " and "AB07_".
  const std::string list = xb::padded(current_code() + def.number, 5);
  std::string call = "tdoc_pdhm2('";
  call += journal;
  call += list;
  call += "A','";
  call += handed_code(current_code() + def.number);
  call += "A','";
  call += manevra.str();
  call += "',";
  call += def.options.substr(0, 1);
  call += ")";
  xb::eval_text(call);
  return true;
}

bool SAL_CODJRN(std::string& code) {
  if (kept_journal_code) {
    code = *kept_journal_code;
    return true;
  }
  services::TableUse use;
  if (!use.open(Value("tjur"), "R")) return false;
  xb::table::WorkArea* tjur = xb::table::work_areas().find("tjur");
  const std::string application = xb::trim(xb::rt().vars.get("H_APPLCODE").str_or());
  std::optional<std::string> found;
  if (tjur) {
    const int aplic = tjur->field_index("APLIC");
    const int nrjur = tjur->field_index("NRJUR");
    for (tjur->go_top(); aplic >= 0 && nrjur >= 0 && !tjur->eof(); tjur->skip(1)) {
      // An empty application name must be ruled out, since a search for empty text succeeds at
      // once and would pick the first row.
      if (!application.empty() && std::string(tjur->raw(aplic)).find(application) != std::string::npos) {
        found = xb::trim(tjur->raw(nrjur));
        break;
      }
    }
  }
  use.close();
  if (!found) {
    ui::H_MESERR("Aplicatia nu are tip jurnal asociat !", 0.0);
    return false;
  }
  // Only a code that was found is kept; after a failure the next call searches the table again.
  kept_journal_code = *found;
  code = *found;
  return true;
}

}  // namespace engine
