/*
 * Copies records from a work area to a text file, appends records from one, and totals groups of
 * records into a new table. for_each_in_scope() walks the source for both the text copy and the
 * totals, calling back with the area placed on each accepted record. Text comes in two layouts,
 * fixed-width columns or delimited values, and chosen_fields() settles the columns and their order
 * for both directions. Memo columns are left out throughout.
 */
#include "xbase/table/transfer.h"
#include "xbase/blanks.h"

#include <fcntl.h>

#include <cstdlib>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"

namespace xb::table {

namespace {

// Only a logical false rejects a record: a missing condition or a result of another type accepts
// it.
bool truthy(const BlockPtr& b) {
  if (!b) return true;
  const Value v = b->call({});
  return v.is_logical() ? v.logical() : true;
}


std::vector<int> chosen_fields(WorkArea& area, const TextFormat& format) {
  std::vector<int> out;
  if (format.fields.empty()) {
    for (std::size_t i = 0; i < area.fields().size(); ++i) {
      if (area.fields()[i].type != 'M') out.push_back(static_cast<int>(i));
    }
    return out;
  }
  // Columns follow the order of the list, and names that are unknown or belong to memo columns are
  // passed over silently.
  for (const std::string& name : format.fields) {
    const int i = area.field_index(xb::trim(name));
    if (i >= 0 && area.fields()[static_cast<std::size_t>(i)].type != 'M') out.push_back(i);
  }
  return out;
}

// Opens a file for the transfer through the error block.
int open_text(const std::string& path, bool create, ErrorCode code) {
  FileSystem& fs = rt().fs();
  // Tries again for as long as the error handling asks for a retry; -1 means it declined.
  for (;;) {
    const int fd = create ? fs.open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666) : fs.open(path, O_RDONLY);
    if (fd >= 0) return fd;
    if (!raise_retry(table_error(code, create ? sub::kCreate : sub::kOpen, path, create ? "Create error" : "Open error", -fd)))
      return -1;
  }
}

Value value_from_text(const dbf::Field& f, const std::string& text) {
  switch (f.type) {
    case 'C': return Value(text);
    // strtod takes the leading number and ignores the rest: "12abc" gives 12, and text without a
    // number gives 0.
    case 'N': return Value::number(std::strtod(text.c_str(), nullptr), f.decimals, f.length);
    case 'D': return Value(dbf::parse_date(xb::trim(text)));
    case 'L': {
      const std::string t = xb::trim(text);
      return Value(!t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y'));
    }
    default: return Value();
  }
}

// Splits one delimited line into its fields.
std::vector<std::string> split_delimited(const std::string& line, const TextFormat& format) {
  std::vector<std::string> out;
  const bool blank = iequals(format.delimiter, "BLANK");
  const char sep = blank ? ' ' : ',';
  // Zero means no quoting, which holds for BLANK and for an empty delimiter.
  const char quote = blank || format.delimiter.empty() ? '\0' : format.delimiter[0];
  std::size_t i = 0;
  // The end position is included so that a trailing separator yields an empty last value: "a,b,"
  // gives three. Stepping to size + 1 is what ends the loop.
  while (i <= line.size()) {
    std::string value;
    if (quote && i < line.size() && line[i] == quote) {
      const std::size_t end = line.find(quote, i + 1);
      value = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      // Separators inside the quotes belong to the value. Whatever stands between the closing
      // quote and the next separator is dropped, and a missing closing quote takes the rest of the
      // line.
      i = end == std::string::npos ? line.size() : end + 1;
      const std::size_t next = line.find(sep, i);
      i = next == std::string::npos ? line.size() + 1 : next + 1;
    } else {
      const std::size_t next = line.find(sep, i);
      value = line.substr(i, next == std::string::npos ? std::string::npos : next - i);
      i = next == std::string::npos ? line.size() + 1 : next + 1;
      // Consecutive blanks act as one separator.
      if (blank && value.empty()) continue;
    }
    out.push_back(value);
  }
  return out;
}

}  // namespace

void for_each_in_scope(WorkArea& area, const Scope& scope, const std::function<void()>& fn) {
  // A single record number overrides the rest of the scope, though both conditions still apply.
  if (scope.record) {
    area.go_to(scope.record);
    if (!area.eof() && truthy(scope.while_condition) && truthy(scope.for_condition)) fn();
    return;
  }
  // The walk starts at the top only when neither the rest nor a count is asked for; otherwise it
  // starts at the current record.
  if (!scope.rest && scope.next == 0) area.go_top();
  long left = scope.next;
  while (!area.eof()) {
    if (!truthy(scope.while_condition)) break;
    if (truthy(scope.for_condition)) fn();
    // The count covers records visited, not accepted: with next = 3 and one match, three are
    // visited and fn runs once. Breaking before the skip leaves the area on the last record
    // counted.
    if (scope.next && --left <= 0) break;
    area.skip(1);
  }
}

bool copy_to_text(WorkArea& area, const std::string& path, const TextFormat& format, const Scope& scope) {
  const std::vector<int> fields = chosen_fields(area, format);
  const int fd = open_text(path, true, ErrorCode::Create);
  if (fd < 0) return false;
  File out(rt().fs(), fd, path, true);
  const bool blank = iequals(format.delimiter, "BLANK");
  const std::string quote = blank ? std::string() : format.delimiter.substr(0, 1);
  std::string buffer;
  std::int64_t at = 0;
  // Output is gathered into blocks of at least 64 KB, and the forced call writes the remainder.
  auto write_out = [&](bool force) {
    if (buffer.size() < 65536 && !force) return;
    out.write_at(buffer.data(), buffer.size(), at);
    at += static_cast<std::int64_t>(buffer.size());
    buffer.clear();
  };
  for_each_in_scope(area, scope, [&] {
    bool first = true;
    for (int i : fields) {
      const dbf::Field& f = area.fields()[static_cast<std::size_t>(i)];
      const std::string_view raw = area.raw(i);
      if (!format.delimited) {
        // Fixed-width columns go out exactly as stored, padding included, with nothing between
        // them.
        buffer.append(raw);
        continue;
      }
      if (!first) buffer += blank ? ' ' : ',';
      first = false;
      if (f.type == 'C') {
        std::string v(raw);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        buffer += quote + v + quote;
      } else {
        buffer += xb::trim(raw);
      }
    }
    buffer += "\r\n";
    write_out(false);
  });
  // The end-of-file mark, at which append_from_text() stops reading.
  buffer += '\x1A';
  write_out(true);
  return true;
}

bool append_from_text(WorkArea& area, const std::string& path, const TextFormat& format) {
  const int fd = open_text(path, false, ErrorCode::Open);
  if (fd < 0) return false;
  File in(rt().fs(), fd, path, false);
  const std::vector<int> fields = chosen_fields(area, format);
  std::string pending;
  std::int64_t at = 0;
  char chunk[65536];
  bool done = false;
  // Turns one line into one record. Empty lines add none, and a refused append sets done, which
  // ends the reading and makes the function return false.
  auto take_line = [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    if (!area.append()) {
      done = true;
      return;
    }
    if (!format.delimited) {
      std::size_t pos = 0;
      for (int i : fields) {
        const dbf::Field& f = area.fields()[static_cast<std::size_t>(i)];
        // A line that is too short gives empty text for its remaining columns. Widths 10 and 5 are
        // read at positions 0 and 10.
        const std::string text = pos < line.size() ? line.substr(pos, static_cast<std::size_t>(f.length)) : std::string();
        pos += static_cast<std::size_t>(f.length);
        area.put(i, value_from_text(f, text));
      }
    } else {
      const std::vector<std::string> values = split_delimited(line, format);
      // Surplus values are ignored, and columns without a value are not written.
      for (std::size_t k = 0; k < fields.size() && k < values.size(); ++k) {
        const dbf::Field& f = area.fields()[static_cast<std::size_t>(fields[k])];
        area.put(fields[k], value_from_text(f, values[k]));
      }
    }
  };
  while (!done) {
    const std::size_t got = in.read_at(chunk, sizeof chunk, at);
    at += static_cast<std::int64_t>(got);
    std::string_view data(chunk, got);
    const std::size_t eof = data.find('\x1A');
    if (eof != std::string_view::npos) data = data.substr(0, eof);
    pending.append(data);
    std::size_t start = 0;
    for (std::size_t nl; !done && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      take_line(pending.substr(start, nl - start));
    }
    // The unfinished line stays in pending and is completed by the next chunk.
    pending.erase(0, start);
    if (got < sizeof chunk || eof != std::string_view::npos) break;
  }
  // The last line may have no line feed.
  if (!done) take_line(pending);
  area.flush();
  return !done;
}

bool total_to(WorkArea& area, const std::string& path, const BlockPtr& key, const std::vector<std::string>& fields,
              const Scope& scope) {
  std::vector<dbf::Field> structure;
  for (const dbf::Field& f : area.fields()) {
    if (f.type != 'M') structure.push_back(f);
  }
  if (!create_table(path, structure)) return false;
  WorkAreas& areas = work_areas();
  const int source = areas.current_number();
  // Read before the open because the code relies on the new area taking this number.
  const int target = areas.first_free();
  UseSpec spec;
  spec.path = path;
  spec.alias = "__TOTAL" + std::to_string(target);
  spec.new_area = true;
  const bool opened = areas.use(spec);
  // Done before the result is checked, so the source is current again even when the open failed.
  areas.select(source);
  if (!opened) return false;
  // Closes the target if a callback throws. An exception leaving a destructor during unwinding
  // would end the program, hence the handlers.
  struct Close {
    WorkAreas& areas;
    int target;
    ~Close() {
      // Best effort on the way out of an error; the normal path closed it.
      try {
        areas.close(target);
      } catch (const ErrorException&) {
      } catch (const Break&) {
      } catch (const ProgramEnd&) {
      }
    }
  } close{areas, target};
  WorkArea& out = *areas.find(target);
  std::vector<std::pair<int, int>> summed;  // (source field, target field)
  for (const std::string& name : fields) {
    const int s = area.field_index(xb::trim(name));
    if (s >= 0 && area.fields()[static_cast<std::size_t>(s)].type == 'N') summed.emplace_back(s, out.field_index(xb::trim(name)));
  }
  Value group;
  bool open_group = false;
  std::vector<double> sums(summed.size());
  auto close_group = [&] {
    if (!open_group) return;
    // Overwrites the numbers copied from the group's first record with the totals.
    for (std::size_t k = 0; k < summed.size(); ++k) out.put(summed[k].second, Value(sums[k]));
    out.flush();
  };
  for_each_in_scope(area, scope, [&] {
    const Value k = key ? key->call({}) : Value();
    // Only neighbouring records are grouped, so the source must be in key order: keys A, A, B, A
    // give three records.
    if (!open_group || !exactly_equal(k, group)) {
      close_group();
      if (!out.append()) return;
      for (std::size_t i = 0; i < structure.size(); ++i) {
        // Found by name, because leaving out memo columns shifts the positions.
        const int s = area.field_index(structure[i].name);
        out.put(static_cast<int>(i), area.get(s));
      }
      group = k;
      open_group = true;
      std::fill(sums.begin(), sums.end(), 0.0);
    }
    for (std::size_t j = 0; j < summed.size(); ++j) sums[j] += area.get(summed[j].first).num();
  });
  // A group is written when the next one begins, and the last has no successor to do it.
  close_group();
  areas.close(target);
  return true;
}

}  // namespace xb::table
