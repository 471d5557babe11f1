/*
 * Reads one input file and writes one output file through memory buffers, with the state of both
 * held in a single Channels object of the runtime. The readers go through fill, which loads the
 * next block when the current one is used up, and they share one position, so character and line
 * reads can be mixed. H_PUTLINE gathers text that write_pending sends out once a block is full, on
 * closing, or before another output file is opened. Without an open file the readers report the
 * end of the text and H_PUTLINE returns false.
 */
#include "framework/services/text_channels.h"

#include <algorithm>
#include <array>

#include "framework/services/blanks.h"
#include "framework/services/directories.h"
#include "framework/services/end.h"
#include "xbase/io/file_error.h"
#include "xbase/io/files.h"
#include "xbase/io/handles.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"

namespace services {

namespace {

constexpr char kEndOfText = '\x1A';
// Read in large blocks: the line reader scans a block at a time.
constexpr std::size_t kBlock = 64 * 1024;

// A handle of -1 means closed. `at` never passes the end of `buffer`, and `pending` holds text
// only for the file in `output`, so it has to be written out before that handle changes.
struct Channels {
  int input = -1;
  std::string input_name;
  std::string buffer;
  std::size_t at = 0;
  int output = -1;
  std::string output_name;
  std::string pending;  // output lines not written yet

  // Lines still pending when the program ends are written, quietly.
  void on_runtime_end() {
    // No H_FILEERR here: it would call H_END while the program is already ending.
    if (output >= 0 && !pending.empty()) xb::io::file_write(output, pending);
    pending.clear();
  }
};

Channels& channels() { return xb::rt().state<Channels>(); }

// Makes sure a character is ready in the buffer; false at the end.
bool fill(Channels& c) {
  if (c.at < c.buffer.size()) return true;
  if (c.input < 0) return false;
  // Replaces the whole block, so pointers into the old one are dead afterwards; H_GETLINE takes
  // them anew on each pass.
  c.buffer = xb::io::file_read(c.input, kBlock);
  c.at = 0;
  H_FILEERR(c.input_name);
  return !c.buffer.empty();
}

// Writes the pending output lines; a failure ends the program (H_FILEERR).
void write_pending(Channels& c) {
  if (c.pending.empty()) return;
  xb::io::file_write(c.output, c.pending);
  // Emptied before the check: if H_FILEERR ends the program, on_runtime_end finds nothing pending
  // and does not write the same block a second time.
  c.pending.clear();
  H_FILEERR(c.output_name);
}

// Where the line reader stops: the line ends and the end-of-text mark.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> t{};
  for (char ch : {'\r', '\n', '\f', kEndOfText}) t[static_cast<unsigned char>(ch)] = true;
  return t;
}();

}  // namespace

bool H_FILEERR(std::string_view file) {
  // Reflects the last low-level call only, so the check has to come before another file call
  // replaces the code.
  const int code = xb::io::ferror_code();
  if (code == 0) return true;
  H_END(1, "Eroare DOS " + std::to_string(code) + " ptr. fisierul " + xb::upper852(trim(file)));
}

bool H_OPENINP(const std::string& file) {
  H_CLOSEINP();
  Channels& c = channels();
  c.input = xb::io::file_open(file, xb::io::kOpenRead | xb::io::kShareDenyNone);
  H_FILEERR(file);
  c.input_name = file;
  c.buffer.clear();
  c.at = 0;
  return c.input >= 0;
}

char H_GETCHAR() {
  if (!fill(channels())) return kEndOfText;
  Channels& c = channels();
  const char ch = c.buffer[c.at];
  if (ch != kEndOfText) ++c.at;  // the end-of-text mark stays: the file has ended
  return ch;
}

char H_NEXTCHAR() {
  if (!fill(channels())) return kEndOfText;
  return channels().buffer[channels().at];
}

bool H_GETLINE(std::string& line, std::string& line_end) {
  line.clear();
  line_end.clear();
  Channels& c = channels();
  for (;;) {
    // At the end of the file, text gathered from earlier blocks is still returned as a last line,
    // with an empty line end.
    if (!fill(c)) return !line.empty();
    const char* const data = c.buffer.data();
    const char* const end = data + c.buffer.size();
    const char* stop = data + c.at;
    while (stop != end && !kStops[static_cast<unsigned char>(*stop)]) ++stop;
    line.append(data + c.at, stop);
    c.at = static_cast<std::size_t>(stop - data);
    if (stop == end) continue;
    const char ch = *stop;
    if (ch == kEndOfText) return !line.empty();  // the mark stays: the file has ended
    ++c.at;
    line_end = std::string(1, ch);
    if (ch != '\f') {
      const char other = ch == '\r' ? '\n' : '\r';
      // The pair can straddle two blocks, so fill is asked again; `ch` was copied before, because
      // `stop` may now point into a replaced buffer. Two equal characters are not a pair: "a\n\nb"
      // gives "a", an empty line and "b".
      if (fill(c) && c.buffer[c.at] == other) {
        line_end += other;
        ++c.at;
      }
    }
    return true;
  }
}

int H_IHANDLE() { return channels().input; }

void H_CLOSEINP() {
  Channels& c = channels();
  if (c.input >= 0) xb::io::file_close(c.input);
  c.input = -1;
  c.buffer.clear();
  c.at = 0;
}

bool H_OPENOUT(const std::string& file, bool append) {
  Channels& c = channels();
  if (c.output >= 0) {
    // Text for the old file has to leave first, or it would end up in the new one. No closing mark
    // is added here, unlike in H_CLOSEOUT.
    write_pending(c);
    xb::io::file_close(c.output);
  }
  c.output = -1;
  if (append && xb::rt().fs().exists(file)) {
    c.output = xb::io::file_open(file, xb::io::kOpenWrite | xb::io::kShareDenyNone);
    // Checked before the seek, whose own result would replace the code of the open.
    H_FILEERR(file);
    xb::io::file_seek(c.output, 0, 2);
  } else {
    c.output = xb::io::file_create(file);
  }
  H_FILEERR(file);
  c.output_name = file;
  return c.output >= 0;
}

bool H_PUTLINE(std::string_view text, std::optional<std::string_view> line_end) {
  Channels& c = channels();
  if (c.output < 0) return false;
  c.pending.append(text);
  // A line end given as empty text adds nothing, so one line can be put together from several
  // calls.
  c.pending.append(line_end.value_or("\r\n"));
  if (c.pending.size() >= kBlock) write_pending(c);
  return true;
}

bool H_CLOSEOUT(std::optional<std::string_view> closing) {
  Channels& c = channels();
  if (c.output < 0) return false;
  // Likewise, an empty closing text closes the file without a mark.
  c.pending.append(closing.value_or(std::string_view(&kEndOfText, 1)));
  write_pending(c);
  xb::io::file_close(c.output);
  c.output = -1;
  return H_HFDATTRIB(c.output_name);
}

// An unreadable file and an empty one give the same result.
std::string H_MEMOREAD(const std::string& file) { return xb::io::memo_read(file).value_or(std::string()); }

bool H_MEMOWRIT(const std::string& file, std::string_view text) {
  // Written beside and renamed: a full disk or a kill leaves the old file
  // whole, never a part of the new one.
  xb::io::memo_write(file, text);
  H_FILEERR(file);
  return H_HFDATTRIB(file);
}

void register_text_channel_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("H_FILEERR", [](Args& a) -> Value { return Value(H_FILEERR(a.str(0))); });
  r.add("H_OPENINP", [](Args& a) -> Value { return Value(H_OPENINP(a.str(0))); });
  r.add("H_GETCHAR", [](Args&) -> Value { return Value(std::string(1, H_GETCHAR())); });
  r.add("H_NEXTCHAR", [](Args&) -> Value { return Value(std::string(1, H_NEXTCHAR())); });
  r.add("H_GETLINE", [](Args& a) -> Value {
    std::string line;
    std::string end;
    const bool ok = H_GETLINE(line, end);
    a.set(0, Value(line));
    a.set(1, Value(end));
    return Value(ok);
  });
  r.add("H_IHANDLE", [](Args&) -> Value { return Value(H_IHANDLE()); });
  r.add("H_CLOSEINP", [](Args&) -> Value {
    H_CLOSEINP();
    return Value();
  });
  r.add("H_OPENOUT", [](Args& a) -> Value { return Value(H_OPENOUT(a.str(0), a.logical(1, false))); });
  r.add("H_PUTLINE", [](Args& a) -> Value {
    return Value(H_PUTLINE(a.str(0), a[1].is_string() ? std::optional<std::string_view>(a[1].str()) : std::nullopt));
  });
  r.add("H_CLOSEOUT", [](Args& a) -> Value {
    return Value(H_CLOSEOUT(a[0].is_string() ? std::optional<std::string_view>(a[0].str()) : std::nullopt));
  });
  r.add("H_MEMOREAD", [](Args& a) -> Value { return Value(H_MEMOREAD(a.str(0))); });
  r.add("H_MEMOWRIT", [](Args& a) -> Value { return Value(H_MEMOWRIT(a.str(0), a[1].is_string() ? a[1].str() : "")); });
}

}  // namespace services
