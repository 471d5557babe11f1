// The table routines offered to stored expressions. Each works on the
// current work area, as the classic runtime's do; with no table in use the
// queries answer as for an empty area (EOF/BOF/FOUND false, RECNO and
// LASTREC 0) and the actions raise "work area not in use".
#include <fcntl.h>

#include "xbase/compile.h"
#include "xbase/functions.h"
#include "xbase/names.h"
#include "xbase/record_view.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/transfer.h"

namespace xb {

namespace {

using table::current_table;
using table::WorkArea;
using table::work_areas;

// May be null: callers test it and give an empty answer or do nothing, where current_table() would
// raise.
WorkArea* in_use() { return work_areas().current(); }

// A field index from a 1-based position argument; -1 when out of range.
int position(WorkArea& a, const Args& args, std::size_t i) {
  // An absent argument reads as 0 and so falls out of range. With 3 fields, 1 to 3 give 0 to 2,
  // and 4 gives -1.
  const long long n = args.integer(i, 0);
  return n >= 1 && n <= static_cast<long long>(a.fields().size()) ? static_cast<int>(n - 1) : -1;
}

// A block argument, or a block compiled from a text argument.
BlockPtr block_arg(const Args& args, std::size_t block_at, std::size_t text_at = static_cast<std::size_t>(-1)) {
  // A real block wins over the text. Text is compiled only when the caller names its position; the
  // default, the largest size_t, means there is none. The result is null when neither yields a
  // block.
  if (args[block_at].is_block()) return args[block_at].block();
  if (text_at != static_cast<std::size_t>(-1) && args[text_at].is_string() && !args[text_at].str().empty())
    return compile(args[text_at].str());
  return nullptr;
}

// A value that is not an array gives an empty list. Items that are not strings are dropped, so a
// name's place in the result can differ from its place in the array.
std::vector<std::string> names_arg(const Value& v) {
  std::vector<std::string> out;
  if (!v.is_array()) return out;
  for (const Value& item : v.arr().items) {
    if (item.is_string()) out.push_back(item.str());
  }
  return out;
}

// Reads five arguments in a row from `first`: the FOR block, the WHILE block, the NEXT count, the
// record number and the REST flag. With `first` 3, as __DBSDF passes it, the REST flag is argument
// 7, counted from 0.
table::Scope scope_args(const Args& args, std::size_t first) {
  table::Scope s;
  s.for_condition = block_arg(args, first);
  s.while_condition = block_arg(args, first + 1);
  s.next = static_cast<long>(args.integer(first + 2, 0));
  s.record = static_cast<std::uint32_t>(args.integer(first + 3, 0));
  // A WHILE condition turns REST on even when the caller passed false.
  s.rest = args.logical(first + 4, false) || s.while_condition != nullptr;
  return s;
}

// Reads rows of the shape structure_value() makes, so what DBSTRUCT returns can be handed to
// DBCREATE. Names and type letters are put in capitals on the way; a value that is not an array
// gives an empty list.
std::vector<dbf::Field> structure_arg(const Value& v) {
  std::vector<dbf::Field> out;
  if (!v.is_array()) return out;
  for (const Value& row : v.arr().items) {
    FieldStruct f(row);
    out.push_back(dbf::Field{upper_name(f.name()), ascii_upper(f.type()), f.length(), f.decimals(), 0});
  }
  return out;
}

// Builds a new array at each call, one row per field in field order, so DBSTRUCT's caller gets
// rows of its own.
Value structure_value(WorkArea& a) {
  ArrayPtr rows = make_array();
  for (const dbf::Field& f : a.fields()) {
    rows->items.push_back(FieldStruct::create(f.name, f.type, f.length, f.decimals).value());
  }
  return Value(rows);
}

// An existing file to read, or the name the open error will show.
std::string input_path(const std::string& name, const std::string& extension) {
  // The name goes on even when nothing is found, with the extension added if it has none: "list"
  // becomes "list.txt", and the open that follows reports it.
  const std::string found = table::locate_file(name, extension);
  return found.empty() ? table::with_extension(name, extension) : found;
}

// Pending FOR condition of the next index creation (ORDCONDSET).
struct IndexCondition {
  // Lives in the runtime's state between two calls: ORDCONDSET fills it, and DBCREATEINDEX takes
  // it over and empties it.
  std::string text;
  BlockPtr block;
};

// The moves go through current_table() and carry no purity mark, since they change where the area
// stands. The queries only read the area and are marked Pure.
void register_positioning(Registry& r) {
  r.add("DBSEEK", [](Args& a) -> Value {
    // A logical second argument wins over the SOFTSEEK setting; anything else falls back to the
    // setting.
    const bool soft = a[1].is_logical() ? a[1].logical() : rt().settings.softseek;
    return Value(current_table().seek(a[0], soft, a.logical(2, false)));
  });
  r.add("DBSKIP", [](Args& a) -> Value {
    // Without an argument the move is one record forward.
    current_table().skip(static_cast<long>(a.integer(0, 1)));
    return Value();
  });
  r.add("DBGOTO", [](Args& a) -> Value {
    // Negative numbers are raised to 0 before the cast, which would otherwise turn -1 into
    // 4294967295.
    current_table().go_to(static_cast<std::uint32_t>(std::max<long long>(0, a.integer(0, 0))));
    return Value();
  });
  r.add("DBGOTOP", [](Args&) -> Value {
    current_table().go_top();
    return Value();
  });
  r.add("DBGOBOTTOM", [](Args&) -> Value {
    current_table().go_bottom();
    return Value();
  });
  r.add("FOUND", [](Args&) -> Value { return Value(in_use() && in_use()->found()); }, Purity::Pure);
  r.add("EOF", [](Args&) -> Value { return Value(in_use() && in_use()->eof()); }, Purity::Pure);
  r.add("BOF", [](Args&) -> Value { return Value(in_use() && in_use()->bof()); }, Purity::Pure);
  // RECNO() is shown 7 wide, as the classic runtime shows it.
  r.add("RECNO", [](Args&) -> Value { return sized_whole(in_use() ? in_use()->recno() : 0u, 7); }, Purity::Pure);
  r.add("LASTREC", [](Args&) -> Value { return Value(in_use() ? in_use()->lastrec() : 0u); }, Purity::Pure);
  r.add("RECCOUNT", [](Args&) -> Value { return Value(in_use() ? in_use()->lastrec() : 0u); }, Purity::Pure);
  // At the end the answer is false without asking for the mark, as the area stands on no real
  // record there.
  r.add("DELETED", [](Args&) -> Value { return Value(in_use() && !in_use()->eof() && in_use()->deleted()); },
        Purity::Pure);
}

// Programs count fields from 1 and the area counts them from 0: position() converts one way,
// FIELDPOS the other.
void register_fields(Registry& r) {
  r.add("FIELDGET", [](Args& a) -> Value {
    WorkArea* t = in_use();
    if (!t) return Value();
    const int i = position(*t, a, 0);
    return i < 0 ? Value() : t->get(i);
  }, Purity::Pure);
  r.add("FIELDPUT", [](Args& a) -> Value {
    WorkArea& t = current_table();
    const int i = position(t, a, 0);
    // A position out of range writes nothing and raises nothing. After a write the caller gets
    // back the argument itself, not the field read again.
    if (i < 0) return Value();
    t.put(i, a[1]);
    return a[1];
  });
  r.add("FIELDPOS", [](Args& a) -> Value {
    WorkArea* t = in_use();
    // An index of -1, no such field, becomes 0, and the first field, index 0, becomes 1.
    return Value(t ? t->field_index(a.str(0)) + 1 : 0);
  }, Purity::Pure);
  r.add("FIELDNAME", [](Args& a) -> Value {
    WorkArea* t = in_use();
    if (!t) return Value("");
    const int i = position(*t, a, 0);
    return Value(i < 0 ? std::string() : t->fields()[static_cast<std::size_t>(i)].name);
  }, Purity::Pure);
  // Gives the same answers as FIELDNAME, under a second name.
  r.add("FIELD", [](Args& a) -> Value {
    WorkArea* t = in_use();
    if (!t) return Value("");
    const int i = position(*t, a, 0);
    return Value(i < 0 ? std::string() : t->fields()[static_cast<std::size_t>(i)].name);
  }, Purity::Pure);
  r.add("FCOUNT", [](Args&) -> Value { return Value(in_use() ? static_cast<int>(in_use()->fields().size()) : 0); },
        Purity::Pure);
  r.add("DBSTRUCT", [](Args&) -> Value { return in_use() ? structure_value(*in_use()) : Value(make_array()); },
        Purity::Pure);
  r.add("DBDELETE", [](Args&) -> Value {
    current_table().remove();
    return Value();
  });
  r.add("DBRECALL", [](Args&) -> Value {
    current_table().recall();
    return Value();
  });
  r.add("DBAPPEND", [](Args& a) -> Value {
    current_table().append(a.logical(0, true));
    return Value();
  });
  r.add("DBCOMMIT", [](Args&) -> Value {
    // With no table in use this does nothing, unlike DBAPPEND, which raises.
    if (in_use()) in_use()->commit();
    return Value();
  });
  r.add("DBCOMMITALL", [](Args&) -> Value {
    work_areas().flush_all();
    return Value();
  });
  r.add("__DBZAP", [](Args&) -> Value {
    current_table().zap();
    return Value();
  });
  r.add("__DBPACK", [](Args&) -> Value {
    current_table().pack();
    return Value();
  });
}

void register_areas(Registry& r) {
  r.add("DBCREATE", [](Args& a) -> Value {
    const std::string path = table::new_file_path(a.str(0), ".dbf");
    // A creation that was given up ends here, so the opening below is not tried on a file that was
    // not made.
    if (!table::create_table(path, structure_arg(a[1]))) return Value(false);
    // The presence of argument 3 is what asks for the new table to be opened; its value only says
    // whether in a new area. False therefore still opens the table, and leaving the argument out
    // does not.
    if (a.has(3)) {
      table::UseSpec spec;
      spec.path = path;
      spec.alias = a.str(4);
      spec.new_area = a.logical(3, false);
      // No argument decides the sharing here: the table is opened shared unless the EXCLUSIVE
      // setting is on.
      spec.mode.shared = !rt().settings.exclusive;
      return Value(work_areas().use(spec));
    }
    return Value(true);
  });
  r.add("DBUSEAREA", [](Args& a) -> Value {
    table::UseSpec spec;
    spec.new_area = a.logical(0, false);
    spec.path = a.str(2);
    spec.alias = a.str(3);
    // A logical argument 4 wins over the EXCLUSIVE setting, which decides only when none is given.
    spec.mode.shared = a[4].is_logical() ? a[4].logical() : !rt().settings.exclusive;
    spec.mode.readonly = a.logical(5, false);
    work_areas().use(spec);
    return Value();
  });
  r.add("DBSELECTAREA", [](Args& a) -> Value {
    table::WorkAreas& w = work_areas();
    if (a[0].is_number()) {
      w.select(static_cast<int>(a.integer(0, 0)));
    } else {
      const int n = w.number_of(a.str(0));
      if (n == 0) w.select(a.str(0));  // raises "alias does not exist"
      w.select(n);
    }
    return Value();
  });
  r.add("SELECT", [](Args& a) -> Value {
    table::WorkAreas& w = work_areas();
    // Without an argument the answer is the current area's number. A number comes back as it is,
    // with no look at whether that area holds a table; only an alias is looked up.
    if (!a.has(0)) return Value(w.current_number());
    if (a[0].is_number()) return Value(static_cast<int>(a.integer(0, 0)));
    return Value(w.number_of(a.str(0)));
  }, Purity::Pure);
  r.add("ALIAS", [](Args& a) -> Value {
    table::WorkAreas& w = work_areas();
    // Both ways can give null, for an area with no table, and the alias is then empty.
    WorkArea* t = a.has(0) ? w.find(static_cast<int>(a.integer(0, 0))) : w.current();
    return Value(t ? t->alias() : std::string());
  }, Purity::Pure);
  r.add("USED", [](Args&) -> Value { return Value(in_use() != nullptr); }, Purity::Pure);
  r.add("DBCLOSEAREA", [](Args&) -> Value {
    table::WorkAreas& w = work_areas();
    w.close(w.current_number());
    return Value();
  });
  r.add("DBCLOSEALL", [](Args&) -> Value {
    work_areas().close_all();
    return Value();
  });
  r.add("NETERR", [](Args& a) -> Value {
    table::WorkAreas& w = work_areas();
    // The flag is read before it is set, because the call answers with the value it replaces. An
    // argument that is not a logical leaves the flag alone. As the call can change state, it is
    // not marked Pure.
    const bool was = w.neterr;
    if (a[0].is_logical()) w.neterr = a[0].logical();
    return Value(was);
  });
  r.add("DBINFO", [](Args& a) -> Value {
    // 129: the table is opened exclusively (no file lock is needed).
    WorkArea* t = in_use();
    if (!t) return Value();
    // A code not listed here gives an empty Value rather than an error.
    switch (a.integer(0, 0)) {
      case 129: return Value(t->exclusive());
      default: return Value();
    }
  }, Purity::Pure);
}

void register_orders(Registry& r) {
  r.add("ORDSETFOCUS", [](Args& a) -> Value {
    WorkArea* t = in_use();
    if (!t) return Value("");
    // Must be read before set_order(), after which the order in control would be the new one. With
    // neither a number nor a string as argument the order stays, and the call only reports it.
    const std::string previous = t->order_name(0);
    if (a[0].is_number()) t->set_order(static_cast<int>(a.integer(0, 0)));
    else if (a[0].is_string()) t->set_order(t->order_by_name(a.str(0)));
    return Value(previous);
  });
  r.add("INDEXORD", [](Args&) -> Value { return Value(in_use() ? in_use()->order() : 0); }, Purity::Pure);
  r.add("INDEXKEY", [](Args& a) -> Value {
    WorkArea* t = in_use();
    return Value(t ? t->order_key(static_cast<int>(a.integer(0, 0))) : std::string());
  }, Purity::Pure);
  r.add("ORDLISTADD", [](Args& a) -> Value {
    current_table().add_index(a.str(0));
    return Value();
  });
  r.add("ORDLISTCLEAR", [](Args&) -> Value {
    // Without a table there are no indexes to drop, so nothing is raised.
    if (in_use()) in_use()->clear_indexes();
    return Value();
  });
  r.add("DBREINDEX", [](Args&) -> Value {
    current_table().reindex();
    return Value();
  });
  r.add("ORDLISTREBUILD", [](Args&) -> Value {
    // Does the same as DBREINDEX.
    current_table().reindex();
    return Value();
  });
  r.add("ORDCONDSET", [](Args& a) -> Value {
    // Both members are set at each call, so nothing of an earlier condition mixes with the new
    // one: a text without a block leaves the block null.
    IndexCondition& c = rt().state<IndexCondition>();
    c.text = a.str(0);
    c.block = a[1].is_block() ? a[1].block() : nullptr;
    return Value();
  });
  // INDEX ON key TO file [FOR cond] [UNIQUE]
  r.add("DBCREATEINDEX", [](Args& a) -> Value {
    IndexCondition& c = rt().state<IndexCondition>();
    table::IndexSpec spec;
    spec.path = a.str(0);
    spec.key = a.str(1);
    spec.key_block = a[2].is_block() ? a[2].block() : nullptr;
    spec.unique = a.logical(3, false);
    spec.condition = c.text;
    spec.condition_block = c.block;
    // Emptied before create_index() runs, so a creation that raises does not leave its condition
    // to the next index. The condition thus holds for one creation only.
    c = IndexCondition{};
    return Value(current_table().create_index(spec));
  });
  r.add("DBSETFILTER", [](Args& a) -> Value {
    WorkArea& t = current_table();
    // The block comes from argument 0, or is compiled from the text in argument 1. With neither,
    // the filter is cleared as DBCLEARFILTER does, except that a table must be in use here.
    BlockPtr b = block_arg(a, 0, 1);
    if (b) t.set_filter(b, a.str(1));
    else t.clear_filter();
    return Value();
  });
  r.add("DBCLEARFILTER", [](Args&) -> Value {
    if (in_use()) in_use()->clear_filter();
    return Value();
  });
  r.add("DBFILTER", [](Args&) -> Value { return Value(in_use() ? in_use()->filter_text() : std::string()); },
        Purity::Pure);
  r.add("__DBLOCATE", [](Args& a) -> Value {
    const table::Scope s = scope_args(a, 0);
    return Value(current_table().locate(s.for_condition, s.while_condition, s.rest));
  });
  // Takes no conditions of its own: the search goes on with what the area kept from an earlier
  // locate().
  r.add("__DBCONTINUE", [](Args&) -> Value { return Value(current_table().continue_locate()); });
}

// Taking a lock goes through current_table() and raises with no table in use; giving one up then
// does nothing.
void register_locks(Registry& r) {
  // Record 0 stands for the current record. The true asks for this lock in place of those held,
  // where DBRLOCK(n) passes false to add to them.
  r.add("RLOCK", [](Args&) -> Value { return Value(current_table().lock_record(0, true)); });
  r.add("DBRLOCK", [](Args& a) -> Value {
    WorkArea& t = current_table();
    // DBRLOCK() = RLOCK(); DBRLOCK(n) adds record n to the locks held.
    if (!a.has(0)) return Value(t.lock_record(0, true));
    return Value(t.lock_record(static_cast<std::uint32_t>(a.integer(0, 0)), false));
  });
  r.add("FLOCK", [](Args&) -> Value { return Value(current_table().lock_file()); });
  r.add("DBRUNLOCK", [](Args& a) -> Value {
    if (WorkArea* t = in_use()) t->unlock(static_cast<std::uint32_t>(a.integer(0, 0)));
    return Value();
  });
  r.add("DBUNLOCK", [](Args&) -> Value {
    if (WorkArea* t = in_use()) t->unlock();
    return Value();
  });
  r.add("DBUNLOCKALL", [](Args&) -> Value {
    work_areas().unlock_all();
    return Value();
  });
}

// Paths differ by direction: a file to be written gets its name from new_file_path(), while one to
// be read is looked for among existing files by input_path().
void register_transfers(Registry& r) {
  // __DBSDF(lExport, cFile, aFields, bFor, bWhile, nNext, nRecord, lRest)
  r.add("__DBSDF", [](Args& a) -> Value {
    table::TextFormat f;
    f.fields = names_arg(a[2]);
    // Without a first argument the call exports.
    const bool out = a.logical(0, true);
    const std::string file = out ? table::new_file_path(a.str(1), ".txt") : input_path(a.str(1), ".txt");
    if (out) return Value(table::copy_to_text(current_table(), file, f, scope_args(a, 3)));
    return Value(table::append_from_text(current_table(), file, f));
  });
  // __DBDELIM(lExport, cFile, cDelimiter, aFields, bFor, bWhile, nNext, nRecord, lRest)
  r.add("__DBDELIM", [](Args& a) -> Value {
    table::TextFormat f;
    f.delimited = true;
    // An empty or absent delimiter keeps the one TextFormat starts with.
    if (a[2].is_string() && !a.str(2).empty()) f.delimiter = a.str(2);
    f.fields = names_arg(a[3]);
    const bool out = a.logical(0, true);
    const std::string file = out ? table::new_file_path(a.str(1), ".txt") : input_path(a.str(1), ".txt");
    // The delimiter moves the later arguments up by one against __DBSDF, so the scope starts at 4
    // and its REST flag is argument 8.
    if (out) return Value(table::copy_to_text(current_table(), file, f, scope_args(a, 4)));
    return Value(table::append_from_text(current_table(), file, f));
  });
  // __DBTOTAL(cFile, bKey, aFields, bFor, bWhile, nNext, nRecord, lRest)
  r.add("__DBTOTAL", [](Args& a) -> Value {
    // The key has to be a block: no text position is passed to block_arg(), so a key given as text
    // is not compiled and yields null.
    return Value(table::total_to(current_table(), table::new_file_path(a.str(0), ".dbf"), block_arg(a, 1),
                                 names_arg(a[2]), scope_args(a, 3)));
  });
}

// MEMOREAD / MEMOWRIT: the whole of a text file. Registered here only when
// the file routines did not provide them.
void register_memo_files(Registry& r) {
  // Looks only at what is registered by now, so file routines that bring their own version have to
  // be registered before this runs.
  if (!r.find("MEMOREAD")) {
    r.add("MEMOREAD", [](Args& a) -> Value {
      FileSystem& fs = rt().fs();
      const int fd = fs.open(a.str(0), O_RDONLY);
      // A file that cannot be opened reads as empty text, with no error raised.
      if (fd < 0) return Value("");
      // The File owns the descriptor from here and closes it on every way out, also when size() or
      // read_at() raises.
      table::File f(fs, fd, a.str(0), false);
      std::string text(static_cast<std::size_t>(std::max<std::int64_t>(0, f.size())), '\0');
      // Cuts the text to the bytes really read, in case the file became shorter after its size was
      // taken.
      text.resize(f.read_at(text.data(), text.size(), 0));
      return Value(text);
    });
  }
  if (!r.find("MEMOWRIT")) {
    r.add("MEMOWRIT", [](Args& a) -> Value {
      FileSystem& fs = rt().fs();
      // The open empties an existing file, so a longer old text leaves no tail behind the new one.
      const int fd = fs.open(a.str(0), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) return Value(false);
      const std::string text = a.str(1);
      // Written through the file system directly, since File::write_at() would raise where this
      // routine answers false.
      const long n = fs.pwrite(fd, text.data(), text.size(), 0);
      fs.close(fd);
      // A short write counts as a failure: 6 bytes written out of 10 give false.
      return Value(n == static_cast<long>(text.size()));
    });
  }
}

}  // namespace

// Call it after the file routines are registered: the memo pair is added only where its names are
// still free, while the other groups add theirs without looking.
void register_table_functions(Registry& r) {
  register_positioning(r);
  register_fields(r);
  register_areas(r);
  register_orders(r);
  register_locks(r);
  register_transfers(r);
  register_memo_files(r);
}

}  // namespace xb
