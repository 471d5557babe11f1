/*
 * Binds the names that stored expressions call to the engine's functions. Each entry takes its
 * arguments by position, calls the engine and wraps the result in a Value; the longer adapters
 * stand in the unnamed namespace, the short ones are written in place. Several entries work on the
 * current file, which X_SETFIS selects, and on its descriptors, which CMPS_BLDCMPLIST loads. The
 * registry is then handed to the other modules, which add their own names.
 */
#include "engine/register.h"

#include <cctype>

#include "engine/calculation.h"
#include "engine/catalog_lookups.h"
#include "engine/descriptor_load.h"
#include "engine/descriptor_picture.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/export_functions.h"
#include "engine/field_ids.h"
#include "engine/external_refill.h"
#include "engine/external_tables.h"
#include "engine/file_copy.h"
#include "engine/formula_help.h"
#include "engine/formula_prompt.h"
#include "engine/file_maintenance.h"
#include "engine/remainder_correction.h"
#include "engine/successive_values.h"
#include "engine/helper_functions.h"
#include "engine/imports.h"
#include "engine/lists/list_print.h"
#include "engine/operation_pass.h"
#include "engine/procedure_functions.h"
#include "engine/register_screens.h"
#include "engine/register_catalog_editors.h"
#include "engine/validation_text.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Args;
using xb::Value;

// For routines whose result rests on their arguments alone. CMPS_EXPR and CMPS_ID also consult
// declared_codes(), so they go without it.
constexpr xb::Purity kPure = xb::Purity::Pure;

std::string register_upper(std::string s) {
  // The cast to unsigned char is needed: toupper is undefined for the negative values that
  // characters above 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// BLDCB: a text that does not compile raises the runtime's syntax error.
Value register_text_block(const std::string& text) {
  bool failed = false;
  Value block = text_block(text, &failed);
  // text_block only sets the flag, so the same text is evaluated to bring the error up.
  if (failed) return xb::eval_text(xb::rtrim(text));
  return block;
}

Value register_cmps_expr(Args& a) {
  // The second argument is an optional block that maps one id to its replacement. Without a block,
  // or when it returns something other than a string, the id stays as it was.
  const Value translate = a[1];
  return Value(translate_ids(a.str(0), declared_codes(), [&](std::string_view id) -> std::string {
    if (!translate.is_block()) return std::string(id);
    const Value arg(std::string{id});
    const Value out = translate.block()->call(std::span<const Value>(&arg, 1));
    return out.is_string() ? out.str() : std::string(id);
  }));
}

Value register_bldfval(Args& a) {
  const ValidationSplit s = split_validation(a.str(0));
  // The result comes in two parts: the operator in the variable XFVOP, the expression as the
  // returned block. XFVOP is assigned before the test for an empty operator, so a text without one
  // clears what an earlier call left there.
  xb::rt().vars.assign("XFVOP", Value(s.op));
  if (s.op.empty()) return Value();
  return register_text_block(translate_for_record_work(s.expression));
}

Value register_index_leads(Args&) {
  std::vector<Value> out;
  // An empty id becomes nil instead of being dropped, so the positions in the array stay those of
  // index_lead_fields().
  for (const std::string& id : index_lead_fields()) out.push_back(id.empty() ? Value() : Value(id));
  return Value(xb::make_array(std::move(out)));
}

Value register_modifiable(Args& a) {
  // Loading has to succeed before the descriptors are taken as an array below. A failed load and
  // an unknown id both answer false.
  if (!load_descriptors()) return Value(false);
  // The descriptors hold their ids padded, so "j_01" must become "J_01" with two blanks after it
  // to compare equal.
  const std::string id = xb::padded(register_upper(a.str(0)), 6);
  for (const Value& item : current_entry().descriptors().arr().items) {
    const FieldDescriptor d(item);
    if (d.id() == id) return Value(d.open() && d.screen_marks().find('M') != std::string::npos);
  }
  return Value(false);
}

// VF_CMPS, VF_CMPF, VF_TFL: found; by reference the description and the counter.
Value register_catalog_lookup(Catalog catalog, Args& a) {
  const CatalogLookup found = catalog_lookup(catalog, a.str(0));
  // Both are set even when nothing was found, so the caller's variables do not keep the values of
  // an earlier lookup.
  a.set(1, Value(found.description));
  a.set(2, Value(found.counter));
  return Value(found.found);
}

Value register_no_formula(Args& a) {
  // An operation other than INIT, ADD or DEL changes nothing and just returns the marks; " add "
  // with 3 sets mark 3.
  const std::string op = register_upper(xb::trim(a.str(0)));
  if (op == "INIT") reset_no_formula_marks(static_cast<int>(a.integer(1)));
  else if (op == "ADD") set_no_formula_mark(static_cast<int>(a.integer(1)), true);
  else if (op == "DEL") set_no_formula_mark(static_cast<int>(a.integer(1)), false);
  return Value(no_formula_marks());
}

}  // namespace

void register_engine_functions(xb::Registry& r) {
  // Engine files.
  r.add("X_SETFIS", [](Args& a) { return Value(set_current_file(static_cast<int>(a.integer(0)))); });
  r.add("SAL_FINDEX", [](Args& a) { return Value(find_file(a.str(0))); });
  r.add("GET_XFISOBJ", [](Args& a) { return file_slot_of(a.str(0), static_cast<int>(a.integer(1))); });
  r.add("VER_SALLIB", [](Args&) { return Value("3.1"); }, kPure);

  // Field ids and their translations.
  r.add("CMPS_FLD", [](Args& a) { return Value(field_column(a.str(0))); }, kPure);
  r.add("CMPS_EXPR", register_cmps_expr);
  r.add("CMPS_ID", [](Args& a) { return Value(first_field_id(a.str(0), declared_codes())); });
  r.add("CMPS_TRAN", [](Args& a) { return Value(replace_field_id(a.str(0), a.str(1), a.str(2))); }, kPure);
  r.add("CMPS_FLDINCL", [](Args& a) { return Value(contains_field_id(a.str(0), a.str(1))); }, kPure);
  r.add("CMPS_EXPRC", [](Args& a) { return Value(retarget_columns(a.str(0), a.str(1), a.str(2))); }, kPure);
  r.add("SAL_F2EXPR", [](Args& a) { return Value(columns_to_ids(a.str(0), a.str(1))); }, kPure);
  r.add("SAL_TRSFALIAS", [](Args& a) { return Value(key_over_current_file(a.str(0), a.str(1), a.str(2))); }, kPure);
  r.add("CVIMPI", [](Args& a) { return Value(import_call(a.str(0))); });
  r.add("IMPI", [](Args& a) { return import_value(a.str(0), a.str(1), a.str(2)); });
  r.add("CMPTIP_CLIPTIP", [](Args& a) { return Value(runtime_type_of_field(a.str(0), a.str(1))); }, kPure);
  r.add("BLDCB", [](Args& a) { return register_text_block(a.str(0)); });
  r.add("BLDFVAL", register_bldfval);

  // Descriptors.
  r.add("CMPS_BLDCMPLIST", [](Args&) {
    // Called for its effect on the current entry: the outcome of the load is dropped and nil
    // returned.
    load_descriptors();
    return Value();
  });
  r.add("BLDINDORD", register_index_leads);
  r.add("VF_CMPS", [](Args& a) { return register_catalog_lookup(Catalog::Fields, a); });
  r.add("VF_CMPF", [](Args& a) { return register_catalog_lookup(Catalog::Formulas, a); });
  r.add("VF_TFL", [](Args& a) { return register_catalog_lookup(Catalog::Windows, a); });
  r.add("H_MODCIMP", register_modifiable);
  r.add("SAL_PICTURE", [](Args& a) {
    // A missing use counts as "3", and any text other than "2" or "5" gives the input picture too.
    const std::string use = a.str(1, "3");
    const PictureUse how = use == "2" ? PictureUse::Browse : use == "5" ? PictureUse::Print : PictureUse::Input;
    return Value(descriptor_picture(FieldDescriptor(a[0]), how, static_cast<int>(a.integer(2))));
  });
  r.add("SAL_IFLD", [](Args& a) { return Value(index_field_text(a.str(0))); });

  // Calculation of a record.
  r.add("SAL_CALC1", [](Args& a) {
    // "R" in either case calculates as ART_RECALCUL does, anything else as ART_CALCUL. The second
    // argument is passed on in both modes, while ART_RECALCUL passes an empty text.
    const std::string mode = register_upper(a.str(0));
    calculate_record(mode == "R" ? CalcMode::NotEntered : CalcMode::AfterField, a.str(1));
    return Value(true);
  });
  r.add("ART_INIT", [](Args&) {
    initial_values();
    return Value(true);
  });
  r.add("ART_CALCUL", [](Args& a) {
    calculate_record(CalcMode::AfterField, a.str(0));
    // True says only that the call came back, not how the calculation went; the texts about that
    // come from ART_EROARE and MESAJEROARE.
    return Value(true);
  });
  r.add("ART_RECALCUL", [](Args&) {
    calculate_record(CalcMode::NotEntered, "");
    return Value(true);
  });
  r.add("ART_EROARE", [](Args&) { return Value(no_formula_message()); });
  r.add("MESAJEROARE", [](Args& a) { return Value(record_messages(a.logical(0))); });
  r.add("SAL_FLD_NO_FRM", register_no_formula);

  // Hooks of the save protocol that a host may replace.
  r.add("SAL_ADDVAL", [](Args&) { return Value(true); });
  r.add("SAL_RELUPD", [](Args&) { return Value(true); });
  register_screen_functions(r);
  register_catalog_editor_functions(r);

  // Each module adds its names to the same registry; a new module's routines can be called from
  // stored expressions only once its registration is called too.
  register_helper_functions(r);
  register_procedure_functions(r);
  register_maintenance_functions(r);
  register_external_functions(r);
  register_refill_functions(r);
  register_successive_values(r);
  register_file_copy(r);
  register_remainder_correction(r);
  register_formula_prompt(r);
  register_formula_help(r);
  register_export_functions(r);
  register_operation_functions(r);
  register_list_functions(r);
}

}  // namespace engine
