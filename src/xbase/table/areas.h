// The runtime's work areas: numbered (any positive number, sparse), each
// with an alias, one of them current. Reached through work_areas(), which
// also makes it the runtime's FieldResolver, so stored expressions read and
// write fields (`NAME`, `alias->NAME`) through it.
//
// Tables open with use(): the file name's last component is matched without
// regard to case in its directory (tables made on other systems), SET
// DEFAULT and SET PATH are searched for a bare name, and the share mode is
// taken as the classic lock scheme says (locks.h). A writable open also
// removes what rebuilds killed midway left beside the files of its
// directory (remove_stale_temps, at most every ten minutes per directory
// and runtime). A failed open goes
// through the error block with generic code 21 and the DOS-style OS code (2
// not found, 3 no such directory, 4 too many open files, 5 access denied,
// 32 another station holds it); when the block gives up, use() returns
// false and NETERR() is true.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/fields.h"
#include "xbase/table/workarea.h"

namespace xb {
class Runtime;
}

namespace xb::table {

struct UseSpec {
  std::string path;                  // the .dbf (extension added when missing)
  std::string alias;                 // empty: the file's base name
  OpenMode mode;
  std::vector<std::string> indexes;  // .ntx files opened with it, the first controlling
  bool new_area = false;             // open in the first free area and select it
};

class WorkAreas final : public FieldResolver {
 public:
  explicit WorkAreas(Runtime& runtime);
  ~WorkAreas() override;
  // Writes every area's pending changes quietly; the runtime calls it as it
  // ends, while the other modules it needs are still there.
  void on_runtime_end();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  int current_number() const { return current_; }
  // The table of the current area, or nullptr when none is open there.
  WorkArea* current() { return find(current_); }
  WorkArea* find(int number);
  // By alias (case-insensitive) or area number written as text.
  WorkArea* find(std::string_view alias);
  // The area number of an alias or number text; 0 when unknown.
  int number_of(std::string_view alias) const;
  // SELECT n; 0 selects the first free area.
  void select(int number);
  int first_free() const;
  // Makes an area current without checks and gives the previous one.
  int make_current(int number);

  bool use(const UseSpec& spec);
  void close(int number);
  void close_all();
  void flush_all();
  void unlock_all();
  // The open areas in number order.
  std::vector<WorkArea*> open_areas();

  // NETERR(): set by a failed open, append or lock given up quietly.
  bool neterr = false;

  // FieldResolver
  bool get(std::string_view alias, std::string_view name, Value& out) override;
  bool put(std::string_view alias, std::string_view name, const Value& v) override;
  char type_of(std::string_view alias, std::string_view name) override;
  int select(std::string_view alias) override;
  void restore(int previous_area) override;

 private:
  WorkArea* area_for(std::string_view alias);
  // Removes what rebuilds killed midway left in the directory of a table
  // opened writable (remove_stale_temps), once in a while per directory:
  // a look at the directory costs a look at each of its files.
  void sweep_temps(const std::string& dir);

  Runtime& runtime_;
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  std::map<std::string, double> swept_;  // directory -> when last swept
  int current_ = 1;
};

// The running runtime's work areas (created on first use).
WorkAreas& work_areas();
// The current area's table, or raises "no table in use" (generic code 35).
WorkArea& current_table();
// The table open under an alias (or area number text), or raises "alias
// does not exist" (BASE 1002) naming it.
WorkArea& aliased_table(std::string_view alias);

// Finds an existing file for a table or index name: the extension is added
// when missing, a bare name is looked for in SET DEFAULT then SET PATH, and
// the last component matches without regard to case. Empty when none.
std::string locate_file(const std::string& name, const std::string& extension);
// Where a new file of that name goes: the extension added when missing, a
// bare name in SET DEFAULT's directory.
std::string new_file_path(const std::string& name, const std::string& extension);

}  // namespace xb::table
