/*
 * Replaces a table by building its successor in a staging directory and exchanging the files by
 * rename. The table, its memo file and its indexes each become a RewriteMove, whose flags record
 * how far the exchange got so that rewrite_undo() reverses just those steps. Until the exchange
 * starts, a failure costs only the staging directory. The names left in that directory are also
 * the only record a later sweep has for telling an interrupted exchange from a completed one.
 */
#include "xbase/table/table_rewrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/bulk_fill.h"
#include "xbase/table/dbf.h"
#include "xbase/table/file.h"

namespace xb::table {

namespace {

// One file of the table: where it lives, its new version in the staging
// directory, and where the old one waits until the swap is complete.
struct RewriteMove {
  std::string target;
  std::string staged;  // empty: no new file (a memo file the new structure drops)
  std::string backup;  // empty: no old file
  bool old_moved = false;
  bool new_moved = false;
};

// Takes an error number of either sign, since the file calls here return it negated.
std::string rewrite_os_text(int err) {
  std::string s = std::strerror(err < 0 ? -err : err);
  return s;
}

// The staging directory beside the table, made afresh.
std::string rewrite_make_stage(FileSystem& fs, const std::string& table) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string dir = table;
    // For clients.dbf in process 1234 the first name is clients.dbf.~rw1234-1. The mkdir itself
    // claims the name: an existing directory moves on to the next number, while another error
    // gives up with an empty string.
    dir.append(".~rw").append(std::to_string(::getpid())).append("-").append(std::to_string(++counter));
    const int r = fs.mkdir(dir, 0777);
    if (r == 0) return dir + "/";
    if (r != -EEXIST) return {};
  }
  return {};
}

void rewrite_remove_stage(FileSystem& fs, const std::string& stage) {
  std::vector<DirEntry> entries;
  if (fs.list(stage, entries) >= 0) {
    for (const DirEntry& e : entries) fs.unlink(stage + e.name);
  }
  // The stage path carries a trailing slash so that names can be appended to it; it is taken off
  // for the rmdir.
  std::string dir = stage;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  fs.rmdir(dir);
}

bool rewrite_has_memo(const std::vector<dbf::Field>& fields) {
  for (const dbf::Field& f : fields)
    if (f.type == 'M') return true;
  return false;
}

// Puts back what the swap moved: new files out, old files in. False when a
// rename back failed (the old files then stay in the staging directory).
bool rewrite_undo(FileSystem& fs, std::vector<RewriteMove>& moves) {
  // Two passes, because a new file and the old one share the same target: the new files must leave
  // before the old ones return.
  bool whole = true;
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (it->new_moved) {
      // Freeing the target is what matters, so erasing the new file will do when it cannot be
      // moved back.
      if (fs.rename(it->target, it->staged) < 0 && fs.unlink(it->target) < 0) whole = false;
      it->new_moved = false;
    }
  }
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (it->old_moved) {
      if (fs.rename(it->backup, it->target) < 0) whole = false;
      else it->old_moved = false;
    }
  }
  return whole;
}

// Remembers the selected work area and selects it again on destruction, so every return and
// exception leaves the caller's selection as it was.
class RewriteAreaSelection {
 public:
  RewriteAreaSelection() : previous_(work_areas().current_number()) {}
  ~RewriteAreaSelection() { work_areas().select(previous_); }
  RewriteAreaSelection(const RewriteAreaSelection&) = delete;
  RewriteAreaSelection& operator=(const RewriteAreaSelection&) = delete;

 private:
  int previous_;
};

// rewrite_table() spells this same prefix out when it names its backups; the two must stay equal
// or the sweep would take old files for new ones.
constexpr std::string_view kRewriteOldPrefix = "old-";

}  // namespace

RewriteOutcome sweep_rewrite_leftovers(const std::string& table) {
  RewriteOutcome out;
  // Nothing to sweep counts as success, and so does a directory that cannot be listed.
  out.done = true;
  FileSystem& fs = rt().fs();
  const std::string dir = dir_part(table);
  const std::string stem = base_name(table) + ".~rw";
  std::vector<DirEntry> entries;
  if (fs.list(dir.empty() ? std::string(".") : dir, entries) < 0) return out;
  for (const DirEntry& e : entries) {
    if (!e.is_dir || e.name.compare(0, stem.size(), stem) != 0) continue;
    const std::string stage = dir + e.name + "/";
    std::vector<DirEntry> files;
    if (fs.list(stage, files) < 0) continue;
    // Decided from the full listing before a file is touched. One name without the prefix means a
    // new file was never moved in, so the old files must go back.
    bool complete = true;
    for (const DirEntry& f : files)
      if (f.name.compare(0, kRewriteOldPrefix.size(), kRewriteOldPrefix) != 0) complete = false;
    for (const DirEntry& f : files) {
      const bool old = f.name.compare(0, kRewriteOldPrefix.size(), kRewriteOldPrefix) == 0;
      int r = 0;
      if (old && !complete) {
        const std::string target = dir + f.name.substr(kRewriteOldPrefix.size());
        fs.unlink(target);  // a new file moved in already, if any
        r = fs.rename(stage + f.name, target);
      } else {
        r = fs.unlink(stage + f.name);
      }
      // A file that is already gone is no failure.
      if (r < 0 && r != -ENOENT) {
        out.done = false;
        if (!out.problem.empty()) out.problem.append("; ");
        out.problem.append("Nu pot pune la loc ").append(stage + f.name);
      }
    }
    if (out.done) fs.rmdir(dir + e.name);
  }
  return out;
}

bool copy_records_by_name(WorkArea& from, WorkArea& to) {
  const std::vector<dbf::Field>& target = to.fields();
  std::vector<std::pair<int, int>> same;   // target index, source index: the stored bytes copied
  std::vector<std::pair<int, int>> pairs;  // the same type, another width: by value
  for (std::size_t i = 0; i < target.size(); ++i) {
    const int s = from.field_index(target[i].name);
    if (s < 0) continue;
    const dbf::Field& was = from.fields()[static_cast<std::size_t>(s)];
    if (was.type != target[i].type) continue;
    // Raw bytes are copied only between columns of identical shape: C 20 to C 20 goes raw, C 20 to
    // C 30 by value. A memo column goes by value because its stored bytes point into its own
    // table's memo file.
    if (was.type != 'M' && was.length == target[i].length && was.decimals == target[i].decimals) {
      same.emplace_back(static_cast<int>(i), s);
    } else {
      pairs.emplace_back(static_cast<int>(i), s);
    }
  }
  BulkFill fill(to);
  const std::uint32_t count = from.lastrec();
  // Record numbers start at 1, and going to each by number gives physical order whatever index is
  // active.
  for (std::uint32_t r = 1; r <= count; ++r) {
    from.go_to(r);
    for (const auto& [t, s] : same) fill.put_raw(t, from.raw(s));
    for (const auto& [t, s] : pairs) fill.put(t, from.get(s));
    // The deletion mark is set before append(), with the values of the record being put together.
    if (from.deleted()) fill.remove();
    fill.append();
  }
  fill.finish();
  return true;
}

RewriteOutcome rewrite_table(WorkArea& area, const RewritePlan& plan) {
  RewriteOutcome out;
  if (!area.exclusive() || area.readonly()) {
    out.problem = "Tabela nu este deschisa exclusiv: " + area.path();
    return out;
  }
  FileSystem& fs = rt().fs();
  WorkAreas& areas = work_areas();
  RewriteAreaSelection keep_selection;
  area.flush();

  // Copied now because they are needed to reopen the table after the area has been closed.
  const std::string table = area.path();
  const std::string alias = area.alias();
  const int number = area.number();
  const OpenMode mode{area.shared(), area.readonly()};
  // The case of a new memo file follows the table: CLIENTS.DBF gets .DBT, clients.dbf gets .dbt.
  const bool upper = base_name(table).find(".dbf") == std::string::npos;
  const std::string old_memo = area.dbf().has_memo() ? find_file(fs, replace_extension(table, ".dbt")) : std::string();

  const std::string stage = rewrite_make_stage(fs, table);
  if (stage.empty()) {
    out.problem = "Nu pot crea directorul de lucru linga " + table;
    return out;
  }

  // The moves: the table, its memo file, its indexes.
  std::vector<RewriteMove> moves;
  const std::string staged_table = stage + base_name(table);
  moves.push_back({table, staged_table, stage + "old-" + base_name(table)});
  // The memo moves if either structure has one: an empty backup means it is new, an empty staged
  // name means it is dropped.
  if (rewrite_has_memo(plan.structure) || !old_memo.empty()) {
    const std::string memo_target = old_memo.empty() ? replace_extension(table, upper ? ".DBT" : ".dbt") : old_memo;
    RewriteMove m{memo_target, {}, {}};
    if (rewrite_has_memo(plan.structure)) m.staged = replace_extension(staged_table, upper ? ".DBT" : ".dbt");
    if (!old_memo.empty()) m.backup = stage + "old-" + base_name(old_memo);
    moves.push_back(m);
  }
  std::vector<std::string> index_targets;  // the new table's
  std::vector<std::string> old_indexes;    // of those, the ones the table has now
  for (const RewriteIndex& ix : plan.indexes) {
    const std::string named = with_extension(ix.path, ".ntx");
    const std::string existing = find_file(fs, named);
    // An index file already on disk is replaced under the name it was found by, otherwise the
    // plan's name is used.
    const std::string target = existing.empty() ? named : existing;
    index_targets.push_back(target);
    if (!existing.empty()) old_indexes.push_back(existing);
    // Index moves come last and in plan order; the index building below finds their staged names
    // by counting back from the end.
    moves.push_back({target, stage + base_name(target), existing.empty() ? std::string() : stage + "old-" + base_name(target)});
  }

  // The area opened again on the table as it is now.
  auto reopen = [&](const std::vector<std::string>& indexes) {
    areas.select(number);
    UseSpec spec;
    spec.path = table;
    spec.alias = alias;
    spec.mode = mode;
    spec.indexes = indexes;
    bool opened = false;
    try {
      opened = areas.use(spec);
    } catch (const ErrorException&) {
      opened = false;
    }
    if (!opened) {
      if (!out.problem.empty()) out.problem.append("; ");
      out.problem.append("Tabela nu se mai deschide: ").append(table);
    }
  };

  // Writing and filling the new table.
  try {
    if (!create_table(staged_table, plan.structure)) {
      out.problem = "Nu pot crea tabela noua " + staged_table;
      rewrite_remove_stage(fs, stage);
      return out;
    }
    UseSpec spec;
    spec.path = staged_table;
    spec.alias = "REWRITE_" + std::to_string(number);
    // A new area keeps the old table open beside it as the source of the fill.
    spec.new_area = true;
    if (!areas.use(spec)) {
      out.problem = "Nu pot deschide tabela noua " + staged_table;
      rewrite_remove_stage(fs, stage);
      return out;
    }
    WorkArea& fresh = *areas.current();
    const int fresh_number = fresh.number();
    bool filled = false;
    try {
      filled = plan.fill ? plan.fill(area, fresh) : copy_records_by_name(area, fresh);
      if (filled) {
        // A caller's fill may have left another area selected.
        areas.select(fresh_number);
        for (std::size_t i = 0; i < plan.indexes.size(); ++i) {
          IndexSpec ix;
          // With a table, a memo and two indexes there are four moves, so index 0 is moves[2].
          ix.path = moves[moves.size() - plan.indexes.size() + i].staged;
          ix.key = plan.indexes[i].key;
          ix.condition = plan.indexes[i].condition;
          ix.unique = plan.indexes[i].unique;
          ix.additive = true;
          if (!fresh.create_index(ix)) {
            filled = false;
            out.problem = "Nu pot crea indexul " + plan.indexes[i].path;
            break;
          }
        }
      } else {
        out.problem = "Rescrierea a fost abandonata";
      }
      fresh.flush();
    } catch (...) {
      // The new table is closed before the outer handlers remove the staging directory that holds
      // it.
      areas.close(fresh_number);
      throw;
    }
    areas.close(fresh_number);
    if (!filled) {
      rewrite_remove_stage(fs, stage);
      return out;
    }
  } catch (const ErrorException& e) {
    // A runtime error becomes the outcome's problem; other exceptions pass on to the caller after
    // the same cleanup.
    out.problem = e.error.description.empty() ? std::string("Eroare la scrierea tabelei noi") : e.error.description;
    rewrite_remove_stage(fs, stage);
    return out;
  } catch (...) {
    rewrite_remove_stage(fs, stage);
    throw;
  }

  // The swap: old files out, new files in, every rename checked.
  area.flush();
  // All old files leave before a new one enters. An interruption at any point up to the last
  // rename thus leaves at least one new file in the staging directory, which is what the sweep
  // looks for.
  for (RewriteMove& m : moves) {
    if (m.backup.empty()) continue;
    const int r = fs.rename(m.target, m.backup);
    if (r < 0) {
      out.problem = "Nu pot muta " + m.target + ": " + rewrite_os_text(r);
      break;
    }
    // Set only after the rename succeeded, so the undo never touches a file that did not move.
    m.old_moved = true;
  }
  if (out.problem.empty()) {
    for (RewriteMove& m : moves) {
      if (m.staged.empty()) continue;
      const int r = fs.rename(m.staged, m.target);
      if (r < 0) {
        out.problem = "Nu pot pune la loc " + m.target + ": " + rewrite_os_text(r);
        break;
      }
      m.new_moved = true;
    }
  }
  // Closed on both paths, before files are put back and before the table is opened again.
  areas.close(number);
  if (!out.problem.empty()) {
    if (rewrite_undo(fs, moves)) {
      rewrite_remove_stage(fs, stage);
    } else {
      // The staging directory is kept here because it holds the old files that could not be moved
      // back.
      out.problem.append("; fisierele vechi au ramas in ").append(stage);
    }
    // Only the indexes that existed before; the others were never in place or have just been taken
    // out.
    reopen(old_indexes);
    return out;
  }
  // From here the rewrite counts as done even if an old file cannot be erased or the table does
  // not reopen. A caller must therefore test done, not an empty problem.
  out.done = true;
  // Only now the old files go; a leftover is told, the table is new.
  for (const RewriteMove& m : moves) {
    if (m.backup.empty()) continue;
    const int r = fs.unlink(m.backup);
    if (r < 0 && r != -ENOENT) {
      if (!out.problem.empty()) out.problem.append("; ");
      out.problem.append("Nu pot sterge ").append(m.backup);
    }
  }
  if (out.problem.empty()) rewrite_remove_stage(fs, stage);
  reopen(index_targets);
  return out;
}

}  // namespace xb::table
