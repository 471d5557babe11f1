/*
 * Asks for a package directory and name, and leaves the four package aliases registered over files
 * that are ready for use. The two fields live in private variables, which the validators, the F1
 * blocks and the accept loop read through the runtime. On acceptance the values are normalised,
 * settle_package checks or creates the files, and only then are the aliases registered. A refusal
 * runs the same form again over the same variables.
 */
#include "linux/package_dialog.h"

#include "framework/services/begin.h"
#include "framework/services/catalog.h"
#include "framework/services/paths.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/file_manager.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/state.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "linux/package_check.h"
#include "linux/package_files.h"
#include "linux/package_help.h"
#include "statements/screens/record_screen.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace utility {

namespace {

using xb::Value;

constexpr int kPathWidth = 100;
constexpr const char* kDialogPathVar = "X_PKPATH";
constexpr const char* kDialogNameVar = "X_PKNAME";

// Slot 0 means the catalog has no "tmp" alias; the data directory then takes its place, and TMPB
// is added to whichever was found.
std::string default_package_dir() {
  const int slot = services::slot_of("tmp");
  const std::optional<services::CatalogEntry> e = slot ? services::catalog_entry(slot) : std::nullopt;
  const std::string tmp = e ? e->path : services::data_directory();
  return services::H_ADDPATH("TMPB", tmp);
}

// Makes a typed path independent of the current directory: with /data current, "TMPB/" becomes
// /data/TMPB. An empty path stays empty instead of turning into the current directory.
std::string absolute_dir(const std::string& path) {
  std::string dir = services::H_CUTSL(xb::trim(path));
  if (!dir.empty() && dir.front() != '/') dir = services::H_ADDPATH(dir, xb::rt().fs().cwd());
  return dir;
}

// F1 on the directory: the file manager there; a chosen path replaces the
// field.
Value pick_package_dir() {
  return ui::native([](std::span<const Value>) {
    const std::string chosen =
        ui::H_FILEMAN(Value(), Value(), Value(), xb::trim(xb::rt().vars.get(kDialogPathVar).str_or()));
    if (!chosen.empty()) {
      // The variable gets the value padded to the field's full width, and the buffer is refreshed
      // after it so that the edit in progress takes up the new text.
      if (xb::Get* g = ui::form::active_get()) {
        g->var_put(Value(xb::padded(chosen, kPathWidth)));
        g->update_buffer();
      }
    }
    return Value(!chosen.empty());
  });
}

// F1 on the name: the packages of the directory in the field; the chosen
// name replaces the field.
Value pick_package_name() {
  return ui::native([](std::span<const Value>) {
    const std::string dir = absolute_dir(xb::rt().vars.get(kDialogPathVar).str_or());
    const std::string current = xb::rt().vars.get(kDialogNameVar).str_or();
    const std::string chosen = PACKHELP(dir, current);
    // PACKHELP gives back the current name when nothing is chosen, so a difference is the sign of
    // a choice. Choosing the name already in the field also counts as no change.
    if (chosen != current) {
      if (xb::Get* g = ui::form::active_get()) {
        g->var_put(Value(xb::padded(chosen, 4)));
        g->update_buffer();
      }
    }
    return Value(chosen != current);
  });
}

// What accepting the dialog does with the package: the message that keeps
// the dialog open, or nothing.
std::optional<std::string> settle_package(const std::string& dir, const std::string& name) {
  const int present = package_parts_present(dir, name);
  if (present == 4) return check_package(dir, name);
  if (present > 0) {
    std::string answer = "N";
    // The empty string is a refusal without a message: the dialog stays open, and the loop in
    // package_dialog shows no error, since the user has just answered the question. Only "D" goes
    // on to creation.
    if (!ui::H_MESQRY("Pachet incomplet. Se recreaza ? [D/N]: ", "DN", answer) || answer != "D") return std::string();
  }
  // A new package takes its field structures from the database's own tables, so these must open
  // before CREATEPACK renames or creates anything.
  std::array<std::vector<xb::dbf::Field>, 4> structures;
  if (!database_structures(structures)) return std::string("Tabelele de situatii nu pot fi deschise !");
  return CREATEPACK(dir, name, structures);
}

}  // namespace

bool X_PATHVALID(const std::string& path, std::string& message) {
  const std::string trimmed = xb::trim(path);
  if (trimmed.empty() || !services::H_PATHVALID(trimmed)) {
    message = "Cale de acces + nume fisier incorect !";
    return false;
  }
  if (!xb::rt().fs().is_dir(services::H_CUTSL(trimmed))) {
    message = "Catalog inexistent !";
    return false;
  }
  // The form's validator returns this text as it stands, and an empty one means valid, so an
  // earlier message must not be left in it.
  message.clear();
  return true;
}

void register_package_aliases(const std::string& dir, const std::string& name) {
  for (std::size_t i = 0; i < kPackageParts.size(); ++i) {
    // An empty directory is the request to clear. Only the path and name of entries already in the
    // catalog are emptied; an alias without a slot is passed over.
    if (dir.empty()) {
      if (const int slot = services::slot_of(kPackageAliases[i])) {
        services::CatalogEntry e = *services::catalog_entry(slot);
        e.path.clear();
        e.name.clear();
        services::write_entry(slot, e);
      }
      continue;
    }
    // The name on disk may be in another letter case than the built one, so the alias gets the
    // file's own name. The built name serves only when no file is found.
    std::string file = find_package_file(dir, name, kPackageParts[i]);
    file = file.empty() ? package_file_name(name, kPackageParts[i]) : services::H_FILENAME(file);
    services::H_NEWALIAS(kPackageAliases[i], dir, file, Value("Pachet " + name), Value(), Value(), Value("W"), Value());
  }
}

bool database_structures(std::array<std::vector<xb::dbf::Field>, 4>& out) {
  services::TableUse use;
  if (!use.open(Value(xb::make_array({Value("grsd"), Value("sitb"), Value("drdb"), Value("corb")})), "R")) return false;
  // The fields are taken while the tables are open, in the order of kDatabaseAliases, which
  // matches kPackageParts; CREATEPACK pairs the two by index.
  for (std::size_t i = 0; i < 4; ++i) out[i] = xb::table::aliased_table(kDatabaseAliases[i]).fields();
  use.close();
  return true;
}

std::optional<PackageChoice> package_dialog() {
  xb::PrivateFrame frame;
  // Both variables start at their full width, 100 and 4 characters, and are trimmed again wherever
  // they are read. The frame has to outlive the loop, because each run of the form uses them.
  frame.declare(kDialogPathVar, Value(xb::padded(default_package_dir(), kPathWidth)));
  frame.declare(kDialogNameVar, Value(std::string(4, ' ')));
  statements::screens::FormItems f;
  f.say(1, 2, "Operatiile de transfer se efectueaza printr-un");
  f.say(2, 2, "pachet de patru fisiere: B_numepachet_G.dbf");
  f.say(3, 27, "B_numepachet_S.dbf");
  f.say(4, 27, "B_numepachet_R.dbf");
  f.say(5, 27, "B_numepachet_C.dbf");
  f.say(7, 2, "Pachet:");
  f.say(8, 2, "  - Catalog: ");
  f.field(8, 15, statements::screens::variable_block(kDialogPathVar), kDialogPathVar, "@S40", ui::form::kValid,
          [] {
            std::string message;
            X_PATHVALID(xb::rt().vars.get(kDialogPathVar).str_or(), message);
            return message;
          },
          pick_package_dir());
  f.say(9, 2, "  - Nume:    ");
  f.field(9, 15, statements::screens::variable_block(kDialogNameVar), kDialogNameVar, "@!", ui::form::kNotFilled,
          [] {
            return X_NAMEVALID(xb::rt().vars.get(kDialogNameVar).str_or()) ? std::string()
                                                                           : std::string("Nume pachet nepermis!");
          },
          pick_package_name());
  const Value form = f.window("IMPORT/EXPORT DESCRIERE SITUATII", 4, 12, 17, 68);
  for (;;) {
    if (!ui::H_POPUPWINDOW(form).logical_or(false)) {
      register_package_aliases("", "");
      return std::nullopt;
    }
    const std::string dir = absolute_dir(xb::rt().vars.get(kDialogPathVar).str_or());
    std::string name = xb::trim(xb::rt().vars.get(kDialogNameVar).str_or());
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::optional<std::string> refused = settle_package(dir, name);
    // The aliases are written only once the files are accepted, so a refused package is not
    // registered.
    if (!refused) {
      register_package_aliases(dir, name);
      return PackageChoice{dir, name};
    }
    if (!refused->empty()) ui::H_MESERR(*refused, 0);
  }
}

}  // namespace utility
