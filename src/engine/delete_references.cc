/*
 * Decides whether the current record may be deleted. One check reads the record's key, then opens
 * the other declared files in turn and looks for a live record holding that key; the other
 * compares the record with the current period. Their results run opposite ways: true lets the
 * delete go on in references_allow_delete and refuses it in current_period_refused. Both read the
 * work area that is selected when they are called.
 */
#include "engine/delete_references.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

// The key suffix of the files whose records others name; "" for the rest.
std::string referenced_suffix(const std::string& code) {
  if (code == "L_") return "00";
  if (code == "P_") return "03";
  if (code == "N_") return "05";
  if (code == "G_") return "12";
  return {};
}

std::string lower_alias(std::string code) {
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

// The descriptor of `id` in entry n (loaded), when it has one.
std::optional<FieldDescriptor> field_of_entry(int n, const std::string& id) {
  const Value& list = file_entry(n).descriptors();
  if (!list.is_array()) return std::nullopt;
  for (const Value& v : list.arr().items) {
    FieldDescriptor d(v);
    if (xb::trim(d.id()) == id) return d;
  }
  return std::nullopt;
}

// Whether a live record of `a` holds `value` in column `column`.
bool live_record_holds(xb::table::WorkArea& a, int column, const Value& value, int order) {
  auto same = [&] { return xb::trim(a.get(column).str_or()) == xb::trim(value.str_or()); };
  // In index order the equal keys form one run, so the loop ends at the first different one. It
  // has to walk the run because the seek may land on a deleted record with a live one after it.
  if (order > 0 && order <= a.order_count()) {
    a.set_order(order);
    a.seek(value);
    for (; !a.eof() && same(); a.skip(1))
      if (!a.deleted()) return true;
    return false;
  }
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1))
    if (!a.deleted() && same()) return true;
  return false;
}

}  // namespace

bool references_allow_delete() {
  const std::string code = current_code();
  const std::string suffix = referenced_suffix(code);
  if (suffix.empty()) return true;
  const int self = current_file();
  if (!load_descriptors()) return true;
  // Without a key field of its own the record cannot be looked up elsewhere, and the delete is
  // allowed.
  const std::optional<FieldDescriptor> key = field_of_entry(self, code + suffix);
  if (!key) return true;
  xb::table::WorkArea* own = xb::table::work_areas().current();
  if (own == nullptr) return true;
  const int own_column = own->field_index(field_column(code + suffix));
  if (own_column < 0) return true;
  // Taken before the other tables are opened, while the record to delete is still the current one.
  const Value value = own->get(own_column);
  const std::string singular = current_entry().singular();
  // Romanian gender agreement for the message: the singular "factura" gives "factura existenta
  // in", while "client" gives "client existent in".
  const bool feminine = !singular.empty() && (singular.back() == 'a' || singular.back() == 'e');
  const int was = xb::table::work_areas().current_number();
  for (int n = 1; n <= file_count(); ++n) {
    if (n == self) continue;
    const FileEntry other = file_entry(n);
    const std::string other_code = xb::trim(other.code());
    // A file with code "P_" counts as declared when the variable fil_p_ exists.
    if (other_code.empty() || !xb::rt().vars.exists("fil_" + lower_alias(other_code))) continue;
    services::TableUse use;
    if (!use.open(Value(lower_alias(other_code)), "R")) {
      xb::table::work_areas().select(was);
      return false;
    }
    if (!load_descriptors_of(n)) continue;
    // The suffix is carried over: for a record of "P_", suffix "03", the file "N_" is searched in
    // its field "N_03".
    const std::string id = other_code + suffix;
    const std::optional<FieldDescriptor> field = field_of_entry(n, id);
    xb::table::WorkArea& a = xb::table::aliased_table(lower_alias(other_code));
    const int column = a.field_index(field_column(id));
    if (!field || column < 0) continue;
    ui::H_MESHLP("Se verifica daca exista in " + other.plural());
    const bool found = live_record_holds(a, column, value, static_cast<int>(field->index_order().num_or(0)));
    use.close();
    xb::table::work_areas().select(was);
    if (found) {
      std::string text = singular + " existent";
      text += feminine ? "a " : " ";
      text += "in ";
      text += other.plural();
      ui::H_MESERR(text, 0.0);
      return false;
    }
  }
  // The `continue` paths after use.open do not select the old area themselves, so it is done here.
  xb::table::work_areas().select(was);
  return true;
}

bool current_period_refused() {
  if (current_code() != "L_") return false;
  xb::table::WorkArea* a = xb::table::work_areas().current();
  if (a == nullptr) return false;
  const int i = a->field_index("SL_00");
  if (i < 0 || !xb::rt().vars.exists("Perioada")) return false;
  if (xb::trim(a->get(i).str_or()) != xb::trim(xb::rt().vars.get("Perioada").str_or())) return false;
  ui::H_MESERR("Perioada curenta nu se poate sterge !", 0.0);
  return true;
}

}  // namespace engine
