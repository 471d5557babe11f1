/*
 * Builds one message from the caller's texts and hands it to the SMTP client. Arguments are
 * checked first, then addresses, subject and body are converted to UTF-8, and the process-wide
 * time limits are copied in. The outcome is returned as a flag, while the client's error text
 * stays in a shared variable until the next call.
 */
#include "framework/services/mail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/services/blanks.h"
#include "framework/ui/messages.h"
#include "platform/workstation.h"
#include "xbase/net/smtp.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"

namespace services {

namespace {

// These limits hold for every later message, since each send copies them.
long g_connect_ms = 15000;
long g_total_ms = 120000;
long g_stall_seconds = xb::net::kDefaultLowSpeedSeconds;
std::string g_last_error;

bool mail_has_line_end(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool mail_readable_file(const std::string& path) {
  // The type is checked before opening: a directory can be opened for reading too, and opening a
  // pipe could block.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Opening proves that this process may read the file, which the result of stat alone does not.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// CP852 to UTF-8 with every line ending CR LF.
std::string body_text(const std::string& cp852) {
  std::string out;
  for (std::size_t i = 0; i < cp852.size(); ++i) {
    const char c = cp852[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      // A CR LF pair counts as one line end, so "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
      if (c == '\r' && i + 1 < cp852.size() && cp852[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return xb::cp852_to_utf8(out);
}

}  // namespace

std::vector<std::string> mail_addresses(const std::string& list) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // The bound includes the size so that the last piece is handled too. "A; B," gives the pieces
  // "A", " B" and "", with `at` going 0, 2, 5, 6; the empty one is dropped.
  while (at <= list.size()) {
    std::size_t end = list.find_first_of(",;", at);
    if (end == std::string::npos) end = list.size();
    std::string a(trimmed(list.substr(at, end - at)));
    if (!a.empty()) out.push_back(std::move(a));
    at = end + 1;
  }
  return out;
}

void set_mail_timeouts(long connect_ms, long total_ms, long stall_seconds) {
  g_connect_ms = connect_ms;
  g_total_ms = total_ms;
  g_stall_seconds = stall_seconds;
}

const std::string& last_mail_error() { return g_last_error; }

bool windows_only() {
  ui::H_MESERR("Pentru aceasta operatie utilizati versiunea Windows a programului !", 0);
  return false;
}

bool H_TRIMITEREMAIL(const MailArgs& a) {
  // Cleared first, so an earlier message's error cannot pass for this one's; a refusal before
  // sending leaves it empty.
  g_last_error.clear();
  if (xb::rt().state<platform::Edition>().linux_utility) return windows_only();
  // A line end in one of these would break the header line it is written to. The body is left out
  // because its line ends are rewritten below.
  for (const std::string* s : {&a.from, &a.to, &a.cc, &a.bcc, &a.subject, &a.attachment}) {
    if (mail_has_line_end(*s)) return false;
  }
  xb::net::MailMessage m;
  // Addresses may carry a display name ("Contabil Sef <sef@firma.ro>"),
  // written in code page 852: the mail says UTF-8.
  const auto utf8_list = [](const std::string& list) {
    std::vector<std::string> out = mail_addresses(list);
    // The list is split before conversion, so each address is converted by itself.
    for (std::string& one : out) one = xb::cp852_to_utf8(one);
    return out;
  };
  m.to = utf8_list(a.to);
  if (m.to.empty()) return false;
  m.cc = utf8_list(a.cc);
  m.bcc = utf8_list(a.bcc);
  m.attachment = std::string(trimmed(a.attachment));
  if (!m.attachment.empty() && !mail_readable_file(m.attachment)) return false;
  m.url = "smtp://" + std::string(trimmed(a.server));
  m.user = a.user;
  m.password = a.password;
  m.from = xb::cp852_to_utf8(std::string(trimmed(a.from)));
  m.subject = xb::cp852_to_utf8(a.subject);
  m.body = body_text(a.body);
  m.connect_timeout_ms = g_connect_ms;
  m.timeout_ms = g_total_ms;
  m.waits.low_speed_seconds = g_stall_seconds;
  m.waits.interrupted = xb::net::esc_typed;
  const xb::net::MailResult sent = xb::net::send_mail(m);
  g_last_error = sent.error;
  return sent.sent;
}

void register_mail_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_TRIMITEREMAIL", [](Args& a) {
    MailArgs m{a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5), a.str(6), a.str(7), a.str(8), a.str(9)};
    return xb::Value(H_TRIMITEREMAIL(m));
  });
}

}  // namespace services
