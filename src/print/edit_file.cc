#include "print/edit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <functional>
#include <memory>
#include <utility>

#include "framework/services/blanks.h"
#include "framework/services/netuse.h"
#include "framework/services/app_records.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "print/print_object.h"
#include "print/viewer/operations_menu.h"
#include "print/viewer/print_text.h"
#include "xbase/io/files.h"
#include "xbase/io/paths.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/variables.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/term/text_buffer.h"

namespace print {

using xb::Value;

namespace {

// The byte the save locks: one of its own, apart from the bytes the
// runtime's sharing modes lock (xbase/io/handles.h), as an open file
// description lock, so that two runtimes of one process exclude each other
// as two processes do.
constexpr off_t kEditLockByte = 0x7FFFFFF0;

FileIdentity identity_of_stat(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  id.size = static_cast<long long>(st.st_size);
  id.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

// A descriptor closed on every way out.
struct EditFd {
  int fd = -1;
  ~EditFd() {
    if (fd >= 0) ::close(fd);
  }
};

// The line end a file is written back with: a lone LF or a lone CR when
// every line end of the original was one, else CR LF.
std::string_view own_line_end(const std::string& bytes) {
  bool lone_lf = false, lone_cr = false, pair = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      pair = true;
      ++i;
    } else if (bytes[i] == '\r') {
      lone_cr = true;
    } else if (bytes[i] == '\n') {
      lone_lf = true;
    }
  }
  if (lone_lf && !lone_cr && !pair) return "\n";
  if (lone_cr && !lone_lf && !pair) return "\r";
  return "\r\n";
}

}  // namespace

ReadFile read_for_edit(const std::string& path) {
  ReadFile r;
  EditFd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
    r.error = xb::io::dos_code(errno, path);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.error = 5;  // a directory or a device is no text to edit: access denied
    return r;
  }
  r.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  for (;;) {
    if (got == r.bytes.size()) r.bytes.resize(got + 65536);
    const ssize_t n = ::read(f.fd, r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = xb::io::dos_code(errno, path);
      return r;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  r.bytes.resize(got);
  r.identity = identity_of_stat(st);
  return r;
}

std::string in_file_style(const std::string& original, const std::string& edited) {
  const std::string_view end = own_line_end(original);
  if (end == "\r\n") return edited;
  std::string out;
  out.reserve(edited.size());
  for (std::size_t i = 0; i < edited.size(); ++i) {
    if (edited[i] == '\r' && i + 1 < edited.size() && edited[i + 1] == '\n') {
      out += end;
      ++i;
    } else {
      out += edited[i];
    }
  }
  return out;
}

namespace {

// Whether `edited` is the text the editor opened `original` as (every line
// end CR LF, every other byte as it was), compared as it is read: no copy
// of a large file is built for it.
bool edit_file_same_as_opened(const std::string& original, const std::string& edited) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    const char c = original[i];
    if (c == '\r' || c == '\n') {
      if (edited.size() - j < 2 || edited[j] != '\r' || edited[j + 1] != '\n') return false;
      j += 2;
      if (c == '\r' && i + 1 < original.size() && original[i + 1] == '\n') ++i;
      continue;
    }
    if (j == edited.size() || edited[j] != c) return false;
    ++j;
  }
  return j == edited.size();
}

}  // namespace

std::optional<std::string> edited_file_bytes(const std::string& original, const std::string& edited) {
  if (edit_file_same_as_opened(original, edited)) return std::nullopt;
  return in_file_style(original, edited);
}

EditSave save_edited_file(const std::string& path, const std::string& original, FileIdentity& identity,
                          const std::string& text) {
  if (text == original) return EditSave::kUnchanged;
  if (text.size() > kEditFileMaxLength) return EditSave::kTooLong;
  EditFd f;
  f.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (f.fd < 0) return errno == ENOENT ? EditSave::kChangedMeanwhile : EditSave::kWriteFailed;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kEditLockByte;
  lock.l_len = 1;
  const bool locked = services::retry([&] { return ::fcntl(f.fd, F_OFD_SETLK, &lock) == 0; },
                                      "Incerc sa blochez fisierul " + path, Value(), services::kLockPace);
  if (!locked) return EditSave::kWriteFailed;
  struct stat held {};
  struct stat named {};
  if (::fstat(f.fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return EditSave::kWriteFailed;
  // Another station's save replaced the file (a new inode under the name)
  // or wrote it in place (size or time moved on).
  if (held.st_ino != named.st_ino || held.st_dev != named.st_dev || !(identity_of_stat(held) == identity)) {
    return EditSave::kChangedMeanwhile;
  }
  if (!xb::io::memo_write(path, text)) return EditSave::kWriteFailed;
  struct stat written {};
  if (::stat(path.c_str(), &written) == 0) identity = identity_of_stat(written);
  return EditSave::kSaved;
}

namespace {

constexpr int kEditFileF10 = -9;

// Alt L: the text as it stands in the window printed through the list
// driver: the program's name as list code, the title as the list's name,
// the program identity's first line as header, no titles, the page length
// + 2, margins 10 (odd pages) and 0, the line length as width, TABs kept.
void list_edited_text(const Value& window, const Value& title, const Value& line_length,
                      const Value& page_length) {
  if (!xb::rt().registry->find("X_LIST")) {
    ui::H_MESWAR("Operatie indisponibila", 0.0);
    return;
  }
  const Value id = xb::rt().vars.get("H_APPLIDNT");
  NewPrint p;
  p.code = Value(services::program_name());
  p.name = title;
  p.header = Value(id.is_array() ? id.arr().at1(1).str_or() : std::string());
  p.page_length = Value(page_length.num_or(66) + 2);
  p.left_odd = Value(10);
  p.left_even = Value(0);
  PrintObject o = H_NEWPRINT(p);
  o.set_width(viewer::print_line_length(line_length));
  const std::string text = ui::memo_edited_text(window);
  const Value body(xb::make_block([o, text, line_length](std::span<const Value>) mutable {
    return Value(viewer::H_PRINTMEMO(o, Value(text), Value(0), false, line_length));
  }));
  xb::call("X_LIST", {o.value(), Value(), body, Value()});
}

Value edit_file_key_action(std::function<void()> f) {
  return ui::native([f = std::move(f)](std::span<const Value>) {
    f();
    return Value();
  });
}

// Flags "L" or "P": Alt L prints, F10 offers it in the pull-down "Operatii".
void add_listing_keys(const Value& w, const Value& title, const Value& line_length, const Value& page_length) {
  std::function<void()> on_list = [weak = std::weak_ptr<xb::Array>(w.array()), title, line_length,
                                   page_length] {
    if (const std::shared_ptr<xb::Array> held = weak.lock()) {
      list_edited_text(Value(held), title, line_length, page_length);
    }
  };
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::alt('L')), "Alt L      - Listare", edit_file_key_action(on_list)));
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kEditFileF10), "F10        - Operatii", edit_file_key_action([on_list] {
                                     if (viewer::choose_operation({"Listare  Alt L"}) == 1) on_list();
                                   })));
}

}  // namespace

bool H_EDITFILE(const std::string& path, const Value& title, const Value& line_length, const Value& page_length,
                const std::string& flags) {
  ReadFile file = read_for_edit(path);
  if (file.error != 0) {
    ui::H_MESERR("Eroare DOS " + std::to_string(file.error) + " ptr. fisierul " + xb::upper852(services::trim(path)),
                 0.0);
    return false;
  }
  const std::string original = std::move(file.bytes);
  // Mode "E", TABs kept (tab width 0), no word wrap, overwrite (Ins
  // switches to inserting).
  auto settings = xb::make_array({Value("E"), Value(0), Value(false), Value(false),
                                  line_length.is_number() && line_length.num() >= 1 ? line_length : Value(),
                                  page_length.is_number() && page_length.num() >= 1 ? page_length : Value(66)});
  const Value shown_title = title.is_string() ? title : Value(path);
  const Value w = ui::H_NEWMEMO("", Value(), Value(), Value(), Value(), shown_title, Value("GET"), Value(original),
                                Value(settings));
  if (ui::upper(flags).find_first_of("LP") != std::string::npos) {
    add_listing_keys(w, shown_title, settings->items[4], settings->items[5]);
  }
  // The window stays on the screen between its runs, so that a refused
  // save is told over the user's text.
  const ui::BegunWindow shown(w);
  for (;;) {
    if (!ui::H_RUNWINDOW().logical_or(false)) return false;
    const std::string edited = ui::memo_text(w);
    const std::optional<std::string> bytes = edited_file_bytes(original, edited);
    if (!bytes) return true;  // nothing changed: nothing written
    const EditSave r = save_edited_file(path, original, file.identity, *bytes);
    switch (r) {
      case EditSave::kSaved: return true;
      case EditSave::kUnchanged: return true;
      case EditSave::kTooLong: ui::H_MESERR("Text prea lung, modificare nereusita !", 0.0); break;
      case EditSave::kChangedMeanwhile:
        ui::H_MESERR("Modificari de alt utilizator. MODIFICARE ABANDONATA !", 0.0);
        break;
      case EditSave::kWriteFailed: ui::H_MESERR("Eroare scriere fisier, modificare nereusita !", 0.0); break;
    }
    // The window opens again on the user's text.
    ui::Window(w).put(ui::Window::kItems, Value(edited));
  }
}

void register_edit_file_functions(xb::Registry& r) {
  r.add("H_EDITFILE", [](xb::Args& a) {
    return Value(H_EDITFILE(a.str(0), a[1], a[2], a[3], a.count() > 4 ? a.str(4) : std::string()));
  });
}

}  // namespace print
