#include "engine/lookup_window.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/entry.h"
#include "engine/field_ids.h"
#include "engine/operation_menus.h"
#include "engine/record_fields.h"
#include "framework/services/end.h"
#include "framework/services/params.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/keys.h"
#include "framework/ui/operations.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

constexpr int kLookupF10 = -9;

std::string lookup_alias(std::string code) {
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

std::string lookup_heading(const std::string& title, int width) {
  const int w = std::max(width, static_cast<int>(title.size()));
  const int left = (w - static_cast<int>(title.size())) / 2;
  return xb::padded(std::string(static_cast<std::size_t>(left), ' ') + title, static_cast<std::size_t>(w));
}

const char* lookup_predicate(char type) {
  if (type == 'T') return "H_FNAME(UPPER(v), t)";
  if (type == 'N') return "H_FNUM(v, t)";
  return "H_FDOT(v, t)";
}

struct LookupColumns {
  std::vector<Value> columns;
  std::string returned;  // the column typed back, "" none
};

// The columns of the looked-up file, over its descriptors.
class LookupBuilder {
 public:
  explicit LookupBuilder(std::vector<FieldDescriptor> fields) : fields_(std::move(fields)) {}

  const FieldDescriptor* field(const std::string& id) const {
    for (const FieldDescriptor& d : fields_)
      if (xb::trim(d.id()) == id) return &d;
    return nullptr;
  }
  std::string title(const std::string& id) const {
    const FieldDescriptor* d = field(id);
    return d ? xb::rtrim(d->column_title()) : id;
  }
  int width(const std::string& id) const {
    const FieldDescriptor* d = field(id);
    return d ? (d->type() == 'D' ? 10 : d->width()) : 0;
  }

  // A field's column; false when the file has no such field.
  bool add(const std::string& id, int order = 0, const std::string& flags = "", const std::string& filter = "",
           std::string heading = {}) {
    const FieldDescriptor* d = field(id);
    if (d == nullptr) return false;
    if (heading.empty()) heading = title(id);
    const std::string column = field_column(id);
    const std::string value = d->type() == 'D' ? "H_DTOC(" + column + ",'AAAA.LL.ZZ')" : column;
    out.columns.push_back(ui::tables::column(lookup_heading(heading, width(id)), value, lookup_predicate(d->type()),
                                             order, flags, Value(), filter));
    return true;
  }

  // The name made of two fields, joined by a blank, within `room`.
  void add_name(const std::string& first, const std::string& second, const std::string& heading, int room) {
    if (!field(first)) return;
    const int w = std::max(1, std::min(width(first) + width(second), room));
    std::string value = "LEFT(TRIM(" + field_column(first) + ")";
    if (field(second)) value += "+' '+TRIM(" + field_column(second) + ")";
    value += ", " + std::to_string(w) + ")";
    out.columns.push_back(
        ui::tables::column(lookup_heading(heading, w), value, "H_FNAME(UPPER(v), t)", std::nullopt));
  }

  LookupColumns out;

 private:
  std::vector<FieldDescriptor> fields_;
};

Value hash_item(const Value& h, const char* key) {
  if (!h.is_hash()) return Value();
  if (Value* v = h.hsh().get(Value(key))) return *v;
  return Value();
}

// The caller's columns.
void caller_columns(LookupBuilder& b, const Value& columns) {
  for (const Value& item_ref : columns.arr().items) {
    const Value& item = item_ref.deref();
    if (item.is_string()) {
      b.add(xb::trim(item.str()));
      continue;
    }
    const std::string id = xb::trim(hash_item(item, "CAMP").str_or());
    if (!b.add(id, static_cast<int>(hash_item(item, "NINDEX").num_or(0)), hash_item(item, "ATRIB").str_or(),
               hash_item(item, "FILTRU").str_or()))
      continue;
    if (hash_item(item, "CHEIE").logical_or(false)) b.out.returned = field_column(id);
  }
}

// The built-in columns of the files that have them; false for the others.
bool built_in_columns(LookupBuilder& b, const std::string& code) {
  if (code == "L_") {
    b.add("L_00", 1, "", "", "Perioada");
    b.add("L_01", 0, "", "", "Nume perioada");
    b.add("L_08");
    b.add("L_081");
    b.out.returned = "SL_00";
  } else if (code == "P_" || code == "N_" || code == "N1") {
    const std::string key = code == "P_" ? "P_03" : code == "N_" ? "N_05" : "N105";
    b.add(key, 1);
    std::string heading = "Denumire";
    if (code == "P_") {
      std::string second = b.title("P_032");
      if (!second.empty()) second[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(second[0])));
      heading = b.title("P_031") + " " + second;
    }
    b.add_name(key + "1", key + "2", heading, 76 - b.width(key) - 3);
    b.out.returned = field_column(key);
  } else if (code == "G_") {
    b.add("G_02", 2);
    b.add("G_12", 1);
    b.add("G_121");
    b.out.returned = "SG_12";
  } else {
    return false;
  }
  return true;
}

// The codes whose lookups start on their second column.
bool second_column_first(const std::string& code) {
  xb::Array pairs;
  pairs.items.push_back(Value(xb::make_array({Value("HLP_2COL"), Value("P_,N_,")})));
  if (!services::XPARAM_SCT("S_PARAM", "ZOVA2", pairs)) services::H_END(1, "Citire din Parametri nereusita !");
  const std::string list = pairs.items[0].arr().at1(2).str_or();
  return list.find(code) != std::string::npos;
}

// Whether `value` is a key of engine file `code` (its table opened for the
// look-up when it is not open).
bool engine_key_exists(const std::string& code, const Value& value) {
  services::TableUse use;
  const std::string alias = lookup_alias(code);
  if (!xb::table::work_areas().find(alias) && !use.open(Value(alias), "R")) return false;
  const bool found = record_exists(code, value).found;
  use.close();
  return found;
}

// The engine file a FISN target names, "" for other targets.
std::string engine_target(const std::string& target) {
  for (const char* t : {"l_", "p_", "n_", "n1", "g_", "t_", "n2", "n8"}) {
    if (target == t) {
      std::string code = target;
      for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return code;
    }
  }
  return {};
}

struct HostReference {
  const char* target;
  const char* help;
  const char* check;
  const char* message;
};
constexpr HostReference kHostReferences[] = {
    {"firm", "HLP_FIRM", "VF_FIRM", "Firma inexistenta !"},
    {"sect", "HLP_SECT", "VF_SECT", "Sectie inexistenta !"},
    {"gest", "HLP_GEST", "VF_GEST", "Gestiune inexistenta !"},
    {"loc", "HLP_LOC", "VF_LOC", "Localitate inexistenta !"},
    {"jud", "HLP_JUD", "VF_JUD", "Judet inexistent !"},
    {"tari", "HLP_TARI", "VF_TARI", "Tara inexistenta !"},
    {"clas", "HLP_CLAS", "VF_CLAS", "Cod clasificare inexistent !"},
    {"cor", "HLP_COR", "VF_COR", "Cod ocupatie inexistenta !"},
    {"cont", "HLP_CONT", "VF_CONT", "Cont inexistent !"},
    {"nomm", "HLP_NOMM", "VF_NOMM", "Articol inexistent !"},
    {"grm", "HLP_GRM", "VF_GRM", "Grupa de articol inexistenta !"},
    {"icm", "HLP_ICM", "VF_ICM", "Cota T.V.A. inexistenta !"},
    {"per", "HLP_PER", "VF_PER", "Persoana inexistenta !"},
};

const HostReference* host_reference(const std::string& target) {
  for (const HostReference& h : kHostReferences)
    if (target == h.target) return &h;
  return nullptr;
}

std::string reference_target(const FieldDescriptor& d) { return lookup_alias(xb::trim(d.reference())); }

}  // namespace

bool lookup_engine_file(const std::string& code, const Value& top, const Value& left, const Value& bottom,
                        const Value& enter, const Value& columns) {
  const int n = find_file(code);
  if (n == 0) return false;
  CurrentFileGuard keep;
  const int was = xb::table::work_areas().current_number();
  set_current_file(n);
  if (!load_descriptors()) return false;
  const std::string alias = lookup_alias(code);
  services::TableUse use;
  if (!xb::table::work_areas().find(alias) && !use.open(Value(alias), "R")) return false;
  LookupBuilder b(current_fields());
  if (columns.is_array() && !columns.arr().items.empty()) {
    caller_columns(b, columns);
  } else if (!built_in_columns(b, code)) {
    return false;
  }
  const bool second = second_column_first(code);
  xb::table::WorkArea& area = xb::table::aliased_table(alias);
  xb::table::work_areas().select(area.number());
  ui::browse::PickList p;
  p.alias = alias;
  p.user_name = current_entry().plural();
  p.columns = b.out.columns;
  p.types = !b.out.returned.empty();
  p.code = xb::eval_text("{|| " + (b.out.returned.empty() ? std::string("''") : b.out.returned) + "}");
  p.position = [code, &area](const std::string& value) {
    if (code == "T_" || area.order_count() == 0) return;
    const int order = area.order();
    area.set_order(1);
    area.seek(Value(value), true);
    if (area.eof()) area.go_bottom();
    area.set_order(order);
  };
  p.keys = [second](const Value& window) {
    ui::Window w(window);
    if (second) w.set_state_at(2, Value(2));
    std::weak_ptr<xb::Array> weak = window.array();
    ui::H_SETFUNCKEY(window, ui::H_NEWKEY(Value(kLookupF10), "F10        - Meniu de operatii",
                                          ui::native([weak](std::span<const Value>) {
                                            if (const xb::ArrayPtr w = weak.lock()) screens_menu(Value(w));
                                            return Value();
                                          })));
  };
  const bool chosen = ui::browse::run_pick_list(p, top.is_nil() ? Value(5) : top, left,
                                                bottom.is_nil() ? Value(xb::screen().max_row() - 5) : bottom, enter);
  use.close();
  xb::table::work_areas().select(was);
  return chosen && p.types;
}

Value reference_lookup(const FieldDescriptor& d, bool typing) {
  if (d.reference_kind() != 'N') return Value();
  const std::string target = reference_target(d);
  const std::string code = engine_target(target);
  if (!code.empty()) {
    if (find_file(code) == 0) return Value();
    if (code == "N8") {
      return ui::native(
          [typing](std::span<const Value>) { return ui::run_operation("HLP_N8", {Value(), Value(), Value(), Value(typing)}); });
    }
    Value columns;
    if (code == "N2") {
      const xb::HashPtr key = xb::make_hash();
      key->set(Value("CAMP"), Value("N205"));
      key->set(Value("NINDEX"), Value(1));
      key->set(Value("CHEIE"), Value(true));
      columns = Value(xb::make_array({Value(key), Value("N2051")}));
    }
    return ui::native([code, columns, typing](std::span<const Value>) {
      return Value(lookup_engine_file(code, Value(), Value(), Value(), Value(typing), columns));
    });
  }
  const HostReference* h = host_reference(target);
  if (h == nullptr) return Value();
  std::string help = h->help;
  if (target == "firm" && d.width() == 15) help = "HLP_FIRC";
  if (!xb::rt().registry->find(help)) return Value();
  return ui::native([help](std::span<const Value>) { return xb::call(help, {}); });
}

std::string reference_check(const FieldDescriptor& d, const Value& value) {
  if (d.reference_kind() != 'N' || xb::trim(value.str_or()).empty()) return {};
  const std::string target = reference_target(d);
  const std::string code = engine_target(target);
  if (code == "L_" || code == "P_" || code == "N_" || code == "N1") {
    const int n = find_file(code);
    if (n == 0 || engine_key_exists(code, value)) return {};
    const std::string singular = file_entry(n).singular();
    const bool feminine = !singular.empty() && (singular.back() == 'a' || singular.back() == 'e');
    return singular + " inexistent" + (feminine ? "a" : "") + " !";
  }
  const HostReference* h = host_reference(target);
  if (h == nullptr) return {};
  std::string check = h->check;
  if (target == "firm" && d.width() == 15) check = "VF_FIRC";
  if (!xb::rt().registry->find(check)) return {};
  return xb::call(check, {value}).logical_or(false) ? std::string() : std::string(h->message);
}

}  // namespace engine
