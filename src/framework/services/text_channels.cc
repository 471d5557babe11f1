#include "framework/services/text_channels.h"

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
constexpr std::size_t kBlock = 512;

struct Channels {
  int input = -1;
  std::string input_name;
  std::string buffer;
  std::size_t at = 0;
  int output = -1;
  std::string output_name;
};

Channels& channels() { return xb::rt().state<Channels>(); }

// Makes sure a character is ready in the buffer; false at the end.
bool fill() {
  Channels& c = channels();
  if (c.at < c.buffer.size()) return true;
  if (c.input < 0) return false;
  c.buffer = xb::io::file_read(c.input, kBlock);
  c.at = 0;
  H_FILEERR(c.input_name);
  return !c.buffer.empty();
}

}  // namespace

bool H_FILEERR(std::string_view file) {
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
  if (!fill()) return kEndOfText;
  Channels& c = channels();
  const char ch = c.buffer[c.at];
  if (ch != kEndOfText) ++c.at;  // the end-of-text mark stays: the file has ended
  return ch;
}

char H_NEXTCHAR() {
  if (!fill()) return kEndOfText;
  return channels().buffer[channels().at];
}

bool H_GETLINE(std::string& line, std::string& line_end) {
  line.clear();
  line_end.clear();
  for (;;) {
    const char c = H_GETCHAR();
    if (c == kEndOfText) return !line.empty();
    if (c == '\r' || c == '\n') {
      const char other = c == '\r' ? '\n' : '\r';
      line_end = std::string(1, c);
      if (H_NEXTCHAR() == other) line_end += H_GETCHAR();
      return true;
    }
    if (c == '\f') {
      line_end.assign(1, '\f');
      return true;
    }
    line += c;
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
  if (c.output >= 0) xb::io::file_close(c.output);
  c.output = -1;
  if (append && xb::rt().fs().exists(file)) {
    c.output = xb::io::file_open(file, xb::io::kOpenWrite | xb::io::kShareDenyNone);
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
  xb::io::file_write(c.output, std::string(text) + std::string(line_end.value_or("\r\n")));
  return H_FILEERR(c.output_name);
}

bool H_CLOSEOUT(std::optional<std::string_view> closing) {
  Channels& c = channels();
  if (c.output < 0) return false;
  const std::string tail(closing.value_or(std::string_view(&kEndOfText, 1)));
  if (!tail.empty()) {
    xb::io::file_write(c.output, tail);
    H_FILEERR(c.output_name);
  }
  xb::io::file_close(c.output);
  c.output = -1;
  return H_HFDATTRIB(c.output_name);
}

std::string H_MEMOREAD(const std::string& file) { return xb::io::memo_read(file).value_or(std::string()); }

bool H_MEMOWRIT(const std::string& file, std::string_view text) {
  const int h = xb::io::file_create(file);
  H_FILEERR(file);
  for (std::size_t at = 0; at < text.size(); at += 256) {
    xb::io::file_write(h, text.substr(at, 256));
    H_FILEERR(file);
  }
  xb::io::file_close(h);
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
