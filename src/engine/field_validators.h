// The checks of the field form (the CMPS editor), as pure functions: each
// gives the message the form shows and keeps the cursor on the field for,
// or "" when the value is accepted. What they need from the catalogs or
// the compiler is handed in, so they hold no state and touch no table.
//
//   field_id_message        a new id: the code, then A-Z, 0-9, "_" and
//                           trailing blanks only ("Cod cimp eronat !"); the
//                           bare code is valid; blank: "Cimp vid!"; taken:
//                           "Cimp EXISTENT !"
//   type_message            VAL_TIP's refusal of a letter not in CTFNDM
//   type_change             what VAL_TIP does to width, decimals and the
//                           browse-window marks when the type changes
//   width_check             CMPS_VERLAT: the message, or a warning that
//                           still accepts (N wider than 15)
//   decimals_message        VAL_LGZ
//   condition_message       VAL_COND over the condition field's shape
//   validation_formula_message  VAL_FVAL: ".AND."/".OR." at one end and
//                           compiling with ".T." on that side
//   marks_message           FF, FG, LL: only their letters and blanks
//   NOMOK                   a nomenclator alias of the program
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whether an expression text compiles (the runtime's compiler, or a stand-in).
using CompilesCheck = std::function<bool(const std::string& text)>;

std::string field_id_message(std::string_view id, std::string_view file_code, bool exists);

std::string type_message(char type);

struct TypeChange {
  int width = 0;
  int decimals = 0;
  bool clear_window_marks = false;  // becoming M: FF cleared and not typed
  bool window_marks_typed = true;   // false while the type is M
  bool reference_offered = false;   // the rubric/nomenclator fields: C and T only
};
TypeChange type_change(char old_type, char new_type, int width, int decimals);

struct WidthCheck {
  std::string message;  // "" accepted
  std::string warning;  // accepted, with this warning shown
};
// `rubric_width`: the width of the field's dictionary rubric, when it has one.
WidthCheck width_check(char type, int width, std::optional<int> rubric_width = std::nullopt);

std::string decimals_message(char type, int width, int decimals);

// The condition field as the catalog has it; nothing when no such id.
struct ConditionField {
  char type = 'C';
  int width = 0;
};
std::string condition_message(std::string_view condition, std::string_view file_code,
                              const std::optional<ConditionField>& found);

std::string validation_formula_message(std::string_view text, const CompilesCheck& compiles);

// Which mark string: browse windows (FF), record screens (FG), lists (LL).
enum class MarkString { Windows, Screens, Lists };
std::string marks_message(MarkString which, std::string_view marks);

// NOMOK: whether the alias (compared padded to 4, any case) is one of the
// nomenclator aliases and `declared` says its file-number variable exists.
bool NOMOK(std::string_view alias, const std::function<bool(std::string_view alias)>& declared);
// The nomenclator aliases, lower case, padded to 4, in their order.
const std::vector<std::string>& nomenclator_aliases();

}  // namespace engine
