/*
 * Shows or prints the stored error list of the last run. Both entry points read the file at
 * extraction::error_list_path() and take the title from the list's own third line, with the
 * caller's kind only as a fallback. COREXTR_VIZ reads just the head and passes the path to the
 * viewer, guarded by X_ACTCOR against being opened twice; COREXTR_LIST loads the whole text and
 * prints it through a block. Both return true on every path, so the result does not tell whether a
 * list was shown.
 */
#include "formula/error_list_view.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "formula/extraction/runs.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "print/print_object.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

constexpr const char* kOpenError = "Eroare la deschidere lista de erori !";
// Enough to look for the title on the third line without loading the list. If that line lies
// further on, the title falls back on the caller's kind.
constexpr std::size_t kHeadBytes = 4096;
constexpr int kLineLength = 150;

// The file's first bytes; nothing when it cannot be read.
std::optional<std::string> head_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer sets the eof and fail bits but not the bad bit, so only a real
  // read error ends here. gcount then gives the length actually read.
  if (in.bad()) return std::nullopt;
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

std::optional<std::string> whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The third line of a text whose lines end in CR LF, CR or LF.
std::string_view third_line(std::string_view text) {
  std::size_t at = 0;
  for (int line = 1; line < 3; ++line) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return {};
    // CR LF is skipped as one break. Taken as two, "a", CR LF, "b", CR LF, "c" would give an empty
    // third line instead of "c".
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  // With no further line break the count becomes very large, and substr stops at the end of the
  // text.
  return text.substr(at, text.find_first_of("\r\n", at) - at);
}

std::string_view kind_title(ErrorListKind kind) {
  switch (kind) {
    case ErrorListKind::extraction: return "Erori de extragere";
    case ErrorListKind::calculation: return "Erori de calcul";
    case ErrorListKind::correlation: break;
  }
  return "Corelatii neverificate";
}

// X_ACTCOR true while a list is shown, also when the viewer ends by an
// error or a break.
class ShowingFlag {
 public:
  ShowingFlag() {
    xb::rt().vars.declare_public("X_ACTCOR", xb::Value(false));
    xb::rt().vars.assign("X_ACTCOR", xb::Value(true));
  }
  ~ShowingFlag() { xb::rt().vars.assign("X_ACTCOR", xb::Value(false)); }
  // A copy would clear X_ACTCOR when it is destroyed, while the list is still on the screen.
  ShowingFlag(const ShowingFlag&) = delete;
  ShowingFlag& operator=(const ShowingFlag&) = delete;
};

xb::Value identity_line() {
  const xb::Value id = xb::rt().vars.get("H_APPLIDNT");
  return id.is_array() ? xb::Value(id.arr().at1(1).str_or()) : xb::Value("");
}

}  // namespace

ErrorListKind error_list_kind(const xb::Value& kind) {
  // The value may arrive as a reference, hence deref. Anything but 1 or 2, including a value that
  // is not a number, means correlation.
  const double n = kind.deref().num_or(0);
  if (n == 1) return ErrorListKind::extraction;
  if (n == 2) return ErrorListKind::calculation;
  return ErrorListKind::correlation;
}

std::string error_list_view_title(std::string_view head, ErrorListKind kind) {
  const std::string_view line = third_line(head);
  for (ErrorListKind k : {ErrorListKind::correlation, ErrorListKind::extraction, ErrorListKind::calculation}) {
    // The stored title wins over the kind passed in: with kind calculation and "-Lista erorilor de
    // extragere -" in the file, the result is "Erori de extragere". The title is compared without
    // its outer blanks.
    if (line.find(xb::trimmed(error_list_title(k))) != std::string_view::npos) return std::string(kind_title(k));
  }
  return std::string(kind_title(kind));
}

bool COREXTR_VIZ(ErrorListKind kind) {
  if (xb::rt().vars.get("X_ACTCOR").logical_or(false)) return true;
  const std::string path = extraction::error_list_path();
  std::error_code ec;
  // No list file is a normal case and passes silently; a file that is empty or cannot be read
  // gives the message below.
  if (!std::filesystem::exists(path, ec)) return true;
  const std::optional<std::string> head = head_of(path);
  if (!head || head->empty()) {
    ui::H_MESERR(kOpenError, 0.0);
    return true;
  }
  // Set only after the checks, so that an early return never touches the flag. It must live until
  // the viewer returns, because the test at the top relies on it.
  ShowingFlag showing;
  ui::run_operation("H_VIEWFILE", {xb::Value(path), xb::Value(error_list_view_title(*head, kind)),
                                   xb::Value(kLineLength), xb::Value(60), xb::Value("P")});
  return true;
}

bool COREXTR_LIST(ErrorListKind kind) {
  const std::optional<std::string> text = whole(extraction::error_list_path());
  if (!text || text->empty()) {
    ui::H_MESERR(kOpenError, 0.0);
    return true;
  }
  print::NewPrint p;
  p.code = xb::Value("LERR");
  p.name = xb::Value(error_list_view_title(*text, kind));
  p.header = identity_line();
  p.titles = xb::Value(xb::make_array({xb::Value(xb::make_block([](std::span<const xb::Value>) {
    return xb::Value("");
  }))}));
  p.page_length = xb::Value(0);
  p.left_odd = xb::Value(10);
  p.left_even = xb::Value(10);
  print::PrintObject object = print::H_NEWPRINT(p);
  object.set_width(kLineLength);
  // The block holds its own copy of the text, so it does not depend on this function's local
  // variable.
  const xb::Value body(xb::make_block([text = *text](std::span<const xb::Value> args) {
    // Called without an argument, the block takes the print object from X_OPRINT, which therefore
    // has to be assigned before X_LIST runs.
    const xb::Value o = args.empty() ? xb::rt().vars.get("X_OPRINT") : args[0];
    return ui::run_operation("H_PRINTMEMO", {o, xb::Value(text), xb::Value(0), xb::Value(false),
                                             xb::Value(kLineLength)});
  }));
  // Has to come before the assignment, so that the print object goes into a private X_OPRINT and
  // an outer variable of that name keeps its value.
  xb::PrivateFrame frame{"X_OPRINT"};
  xb::rt().vars.assign("X_OPRINT", object.value());
  ui::run_operation("X_LIST", {object.value(), xb::Value(), body, xb::Value()});
  return true;
}

}  // namespace formula
