#include "framework/services/update_counter.h"

#include <vector>

#include "framework/services/event_log.h"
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
                         const std::function<void(xb::table::WorkArea&)>& change) {
  xb::table::WorkArea& area = xb::table::current_table();
  Releases r;
  const LogEntryGuard entry;  // an entry a break leaves open is dropped
  if (!H_RECLOCK()) return SaveResult::NotLocked;
  const std::uint32_t recno = area.recno();
  r.add([&area, recno] { area.unlock(recno); });
  if (!lock_others(steps, r)) return SaveResult::NotLocked;
  const bool checked = checks_pass(steps);
  area.go_to(recno);  // the checks may move the area
  if (!checked) return SaveResult::Refused;
  if (record_counter() != buffer_counter || area.deleted() || !related_ok(steps)) {
    r.release();
    changed_message(changed_text);
    return SaveResult::Changed;
  }
  log(steps, "<");
  run(steps.before_write);
  area.go_to(recno);
  change(area);
  area.commit();
  run(steps.after_write);
  area.go_to(recno);
  log(steps, ">");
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
  return change_record(buffer_counter, steps, kEditChanged, [&](xb::table::WorkArea& area) {
    write_fields();
    set_counter(area, next_counter(buffer_counter));
  });
}

SaveResult add_record(const std::function<bool()>& key_exists, const std::function<void()>& write_fields,
                      const SaveSteps& steps, const std::optional<UniqueKey>& unique) {
  xb::table::WorkArea& area = xb::table::current_table();
  Releases r;
  const LogEntryGuard entry;  // an entry left open ("<" only) is dropped
  if (!lock_others(steps, r)) return SaveResult::NotLocked;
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
    r.release();
    changed_message(kAddChanged);
    return SaveResult::Changed;
  }
  log(steps, "<");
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
    r.release();
    changed_message(kAddChanged);
    return SaveResult::Changed;
  }
  run(steps.after_write);
  area.go_to(recno);
  log(steps, ">");
  r.release();
  return SaveResult::Saved;
}

SaveResult delete_record(int buffer_counter, const SaveSteps& steps) {
  return change_record(buffer_counter, steps, kDeleteChanged, [](xb::table::WorkArea& area) { area.remove(); });
}

}  // namespace services
