#include "framework/services/update_counter.h"

#include <vector>

#include "framework/services/event_log.h"
#include "framework/services/journal.h"
#include "framework/services/locking.h"
#include "framework/ui/messages.h"
#include "xbase/error.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

constexpr const char* kEditChanged = "Modificari de alt utilizator. MODIFICARE ABANDONATA !";
constexpr const char* kAddChanged = "Modificari de alt utilizator. ADAUGARE ABANDONATA !";
constexpr const char* kDeleteChanged = "Modificari de alt Utilizator. STERGERE ABANDONATA !";

// The locks a save took, released newest first when it ends, whichever way
// it ends.
class Releases {
 public:
  Releases() = default;
  Releases(const Releases&) = delete;
  Releases& operator=(const Releases&) = delete;
  ~Releases() {
    try {
      release();
    } catch (const xb::ErrorException&) {
    } catch (const xb::Break&) {
    }
  }
  void add(std::function<void()> fn) {
    if (fn) steps_.push_back(std::move(fn));
  }
  void release() {
    while (!steps_.empty()) {
      std::function<void()> fn = std::move(steps_.back());
      steps_.pop_back();
      fn();
    }
  }

 private:
  std::vector<std::function<void()>> steps_;
};

// The journal transaction of a save, when it has one: begun before the
// locks, committed by `commit()`, rolled back on every other way out
// (the file lock the rollback takes given back with the area's locks).
class SaveTransaction {
 public:
  SaveTransaction(const SaveTransaction&) = delete;
  SaveTransaction& operator=(const SaveTransaction&) = delete;
  explicit SaveTransaction(const SaveSteps& steps) : steps_(steps) {}
  ~SaveTransaction() {
    try {
      roll_back();
    } catch (const xb::ErrorException&) {
    } catch (const xb::Break&) {
    }
  }
  // False when a transaction of that name is pending (message shown).
  bool begin(const char* abandoned) {
    if (steps_.journal.empty()) return true;
    const std::optional<bool> begun = H_BEGTRANSACTION(steps_.journal);
    if (!begun || !*begun) {
      std::string text = "Tranzactia ";
      text += steps_.journal;
      text += " neterminata ! ";
      text += abandoned;
      ui::H_MESERR(text, 0.0);
      return false;
    }
    open_ = true;
    return true;
  }
  void journal(std::uint32_t recno, const char* op) {
    if (open_) H_WRITETRANSACTION(steps_.journal_alias, recno, op);
  }
  void commit() {
    if (!open_) return;
    open_ = false;
    H_ENDTRANSACTION();
  }
  void roll_back() {
    if (!open_) return;
    open_ = false;
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int area = w.current_number();
    services::roll_back(steps_.journal);
    w.select(area);
    if (xb::table::WorkArea* a = w.current()) a->unlock();
  }

 private:
  const SaveSteps& steps_;
  bool open_ = false;
};

// The error message on the bottom row, waiting for a key.
void changed_message(const char* text) { ui::H_MESERR(text, 0.0); }

void set_counter(xb::table::WorkArea& area, int value) {
  const int i = area.field_index("NB_UPD");
  if (i >= 0) area.put(i, xb::Value(value));
}

// Takes the related records' locks and the log's; false when one failed
// (what was taken is released by `r`).
bool lock_others(const SaveSteps& steps, Releases& r) {
  if (steps.lock_related) {
    if (!steps.lock_related()) return false;
    r.add(steps.unlock_related);
  }
  if (steps.logged) {
    if (!H_LOGLOCK()) return false;
    r.add([] { H_LOGUNLOCK(); });
  }
  return true;
}

bool related_ok(const SaveSteps& steps) { return !steps.related_check || steps.related_check(); }
bool checks_pass(const SaveSteps& steps) { return !steps.checks || steps.checks(); }
void run(const std::function<void()>& step) {
  if (step) step();
}

void log(const SaveSteps& steps, const char* kind) {
  if (steps.logged) H_LOG(kind, xb::Value(), steps.log_text);
}

// Another live record with the key in the order.
bool key_held_by_other(xb::table::WorkArea& area, const UniqueKey& unique) {
  const std::uint32_t ours = area.recno();
  const int order = area.order();
  area.set_order(unique.order);
  bool other = false;
  if (area.seek(unique.key)) {
    const std::string key = area.current_key(unique.order);
    for (; !area.eof() && area.current_key(unique.order) == key; area.skip(1)) {
      if (area.recno() != ours && !area.deleted()) {
        other = true;
        break;
      }
    }
  }
  area.set_order(order);
  area.go_to(ours);
  return other;
}

// Changes the current record as an edit or a deletion does: the record's
// lock and the others taken, the record checked against the counter the
// buffer was read with (`changed_text` shown when it moved on), then
// `change` done and committed between the log's "<" and ">" lines.
SaveResult change_record(int buffer_counter, const SaveSteps& steps, const char* changed_text,
                         const char* abandoned, const char* journal_op,
                         const std::function<void(xb::table::WorkArea&)>& change) {
  xb::table::WorkArea& area = xb::table::current_table();
  Releases r;
  SaveTransaction t(steps);
  const LogEntryGuard entry;  // an entry a break leaves open is dropped
  if (!t.begin(abandoned)) return SaveResult::NotLocked;
  if (!H_RECLOCK()) return SaveResult::NotLocked;
  const std::uint32_t recno = area.recno();
  r.add([&area, recno] { area.unlock(recno); });
  if (!lock_others(steps, r)) return SaveResult::NotLocked;
  const bool checked = checks_pass(steps);
  area.go_to(recno);  // the checks may move the area
  if (!checked) return SaveResult::Refused;
  if (record_counter() != buffer_counter || area.deleted() || !related_ok(steps)) {
    t.roll_back();
    r.release();
    changed_message(changed_text);
    return SaveResult::Changed;
  }
  log(steps, "<");
  const bool verified = !steps.verify_before || steps.verify_before();
  area.go_to(recno);
  if (!verified) return SaveResult::Refused;
  run(steps.before_write);
  area.go_to(recno);
  t.journal(recno, journal_op);
  change(area);
  area.commit();
  const bool stands = !steps.verify_after || steps.verify_after();
  area.go_to(recno);
  if (!stands) return SaveResult::Refused;
  run(steps.after_write);
  area.go_to(recno);
  log(steps, ">");
  t.commit();
  r.release();
  return SaveResult::Saved;
}

}  // namespace

int record_counter() {
  xb::table::WorkArea& area = xb::table::current_table();
  const int i = area.field_index("NB_UPD");
  return i < 0 ? 0 : static_cast<int>(area.get(i).num_or(0));
}

int next_counter(int counter) { return counter + 1 > 999 ? 0 : counter + 1; }

int read_stable(const std::function<void()>& read_fields) {
  xb::table::WorkArea& area = xb::table::current_table();
  for (;;) {
    area.go_to(area.recno());  // a fresh read of the record
    const int before = record_counter();
    read_fields();
    area.go_to(area.recno());
    if (record_counter() == before) return before;
  }
}

SaveResult save_edit(int buffer_counter, const std::function<void()>& write_fields, const SaveSteps& steps) {
  return change_record(buffer_counter, steps, kEditChanged, "MODIFICARE ABANDONATA", "E", [&](xb::table::WorkArea& area) {
    write_fields();
    set_counter(area, next_counter(buffer_counter));
  });
}

SaveResult add_record(const std::function<bool()>& key_exists, const std::function<void()>& write_fields,
                      const SaveSteps& steps, const std::optional<UniqueKey>& unique) {
  xb::table::WorkArea& area = xb::table::current_table();
  Releases r;
  SaveTransaction t(steps);
  const LogEntryGuard entry;  // an entry left open ("<" only) is dropped
  if (!t.begin("ADAUGARE ABANDONATA")) return SaveResult::NotLocked;
  const bool whole_file = steps.lock_file_for_add || !steps.journal.empty();
  if (whole_file) {
    if (!H_FILLOCK()) return SaveResult::NotLocked;
    r.add([&area] { area.unlock(); });
  }
  if (!lock_others(steps, r)) return SaveResult::NotLocked;
  t.journal(area.lastrec() + 1, "A");
  if (!H_ADDREC()) return SaveResult::NotLocked;
  const std::uint32_t recno = area.recno();
  r.add([&area, recno] { area.unlock(recno); });
  // Until its fields are written the appended record goes again on every
  // way out, a check or a look-up that throws included (still locked: this
  // is undone before the locks are released).
  struct TakeBack {
    xb::table::WorkArea& area;
    std::uint32_t recno;
    bool armed = true;
    void now() {
      armed = false;
      area.go_to(recno);
      area.remove();
      area.commit();
    }
    ~TakeBack() {
      if (!armed) return;
      try {
        now();
      } catch (...) {
        // The first failure is the one reported.
      }
    }
  } back{area, recno};
  const bool checked = checks_pass(steps);
  area.go_to(recno);
  if (!checked) {
    back.now();
    return SaveResult::Refused;
  }
  // The lookups may move the area: the appended record is made current again.
  const bool taken = key_exists && key_exists();
  area.go_to(recno);
  const bool related = !taken && related_ok(steps);
  area.go_to(recno);
  if (taken || !related) {
    back.now();
    t.roll_back();
    r.release();
    changed_message(kAddChanged);
    return SaveResult::Changed;
  }
  log(steps, "<");
  const bool verified = !steps.verify_before || steps.verify_before();
  area.go_to(recno);
  if (!verified) {
    back.now();
    return SaveResult::Refused;
  }
  run(steps.before_write);
  area.go_to(recno);
  write_fields();
  back.armed = false;
  set_counter(area, 0);
  area.commit();
  if (unique && key_held_by_other(area, *unique)) {
    // Undone: the log's entry stays open ("<" only), as for an abandoned add.
    area.remove();
    area.commit();
    t.roll_back();
    r.release();
    changed_message(kAddChanged);
    return SaveResult::Changed;
  }
  const bool stands = !steps.verify_after || steps.verify_after();
  area.go_to(recno);
  if (!stands) {
    if (steps.journal.empty()) back.now();
    return SaveResult::Refused;
  }
  run(steps.after_write);
  area.go_to(recno);
  log(steps, ">");
  t.commit();
  r.release();
  return SaveResult::Saved;
}

SaveResult delete_record(int buffer_counter, const SaveSteps& steps) {
  return change_record(buffer_counter, steps, kDeleteChanged, "STERGERE ABANDONATA", "D",
                       [](xb::table::WorkArea& area) { area.remove(); });
}

}  // namespace services
