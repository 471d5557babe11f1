/*
 * Builds one mail message and delivers it through libcurl in a single blocking exchange. send_mail
 * prepares the handle step by step (address, credentials, envelope, TLS, time limits, headers,
 * MIME parts) and only curl_easy_perform at the end contacts the server. Envelope and headers both
 * split addresses with parse_mail_address, so they agree on where the name ends and the address
 * begins. The recipient list, header list and MIME tree are locals of send_mail because libcurl
 * reads them during the transfer.
 */
#include "xbase/net/smtp.h"

#include <curl/curl.h>

#include <cstdlib>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>

#include "xbase/net/curl_handles.h"

namespace xb::net {

namespace {

// Lets a unique_ptr own the MIME tree, so the early returns of send_mail release it too.
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and reads them out as four 6-bit indexes into the alphabet: "Man"
// gives 19, 22, 5, 46, which is "TWFu". The casts to unsigned char keep a byte above 127 from
// being sign-extended over its neighbours.
std::string base64(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  // One or two bytes are left over; '=' fills the group up to four characters: "M" becomes "TQ=="
  // and "Ma" becomes "TWE=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// "=?" counts as not plain even in ASCII text, since a mail reader could take it for the start of
// an encoded word.
bool plain(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 128) return false;
  }
  return s.find("=?") == std::string_view::npos;
}

std::string domain_of(const std::string& address) {
  const std::size_t at = address.rfind('@');
  return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

// The header form of one address: "Name <address>" with the name quoted,
// or as encoded words when it is not plain ASCII; the bare address when it
// has no name.
std::string header_address(const std::string& written) {
  const MailAddress a = parse_mail_address(written);
  if (a.display.empty()) return a.address;
  std::string name;
  if (plain(a.display)) {
    name = "\"";
    for (char c : a.display) {
      // Inside a quoted name a bare quote would end the string and a bare backslash would swallow
      // the next character.
      if (c == '"' || c == '\\') name += '\\';
      name += c;
    }
    name += '"';
  } else {
    name = encoded_words(a.display);
  }
  return name.append(" <").append(a.address).append(">");
}

// Addresses one to a folded line.
std::string join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& a : list) out.append(out.empty() ? "" : ",\r\n ").append(header_address(a));
  return out;
}

// Time and process id separate runs of the program; the counter separates messages sent within the
// same second, and is atomic so that threads cannot draw the same number.
std::string message_id(const std::string& from) {
  static std::atomic<unsigned> counter{0};
  std::string id("<");
  id.append(std::to_string(std::time(nullptr))).append(".").append(std::to_string(::getpid())).append(".");
  return id.append(std::to_string(++counter)).append("@").append(domain_of(from)).append(">");
}

}  // namespace

MailAddress parse_mail_address(std::string_view written) {
  const auto trimmed = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  std::string_view w = trimmed(written);
  MailAddress a;
  // The last '<' opens the address, so a name may itself contain one. Without it, or without '>'
  // at the very end, the whole trimmed text is the address and the name stays empty.
  const std::size_t open = w.rfind('<');
  if (open == std::string_view::npos || w.empty() || w.back() != '>') {
    a.address = std::string(w);
    return a;
  }
  a.address = std::string(trimmed(w.substr(open + 1, w.size() - open - 2)));
  std::string_view name = trimmed(w.substr(0, open));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  a.display = std::string(name);
  return a;
}

std::string encoded_words(std::string_view utf8) {
  if (plain(utf8)) return std::string(utf8);
  // 64 = "=?UTF-8?B?" (10) + 52 base64 characters (39 bytes) + "?=" (2):
  // with "Subject: " or the blank that folds, no line passes 76
  // characters; whole characters only.
  constexpr std::size_t kBytes = 39;
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Moves the cut back until the next word starts on a lead byte: twenty two-byte letters (40
    // bytes) split into 38 and 2, not 39 and 1.
    std::size_t end = std::min(utf8.size(), at + kBytes);
    while (end < utf8.size() && end > at && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    // Reached when the window holds nothing but continuation bytes, which valid UTF-8 never does;
    // cutting there anyway keeps the loop advancing.
    if (end == at) end = std::min(utf8.size(), at + kBytes);
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(utf8.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

std::string mail_date(long long epoch_seconds) {
  // Fixed tables keep the names English whatever the locale, as mail headers require.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // Minutes east of UTC. The sign is printed on its own and the digits from the absolute value:
  // -12600 seconds give -210 minutes, printed as "-0330".
  const long offset = tm.tm_gmtoff / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return buf;
}

// Blocks until the exchange ends. `sent` turns true only after libcurl reports success; each
// earlier return leaves it false with a text in `error`.
MailResult send_mail(const MailMessage& m) {
  curl_start();
  MailResult r;
  Easy easy(curl_easy_init());
  if (!easy) {
    r.error = "no libcurl handle";
    return r;
  }
  CURL* c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, m.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // A user name or a password alone is enough to make TLS mandatory below.
  const bool credentials = !m.user.empty() || !m.password.empty();
  if (credentials) {
    curl_easy_setopt(c, CURLOPT_USERNAME, m.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m.password.c_str());
  }
  // The envelope takes the address alone, also of "Name <address>".
  const std::string sender = parse_mail_address(m.from).address;
  const std::string from = std::string("<").append(sender).append(">");
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  List rcpt;
  for (const auto* list : {&m.to, &m.cc, &m.bcc}) {
    for (const std::string& a : *list) {
      const std::string envelope = std::string("<").append(parse_mail_address(a).address).append(">");
      // libcurl may return a new list head, so ownership is handed over for the append and the
      // returned head taken back.
      rcpt.reset(curl_slist_append(rcpt.release(), envelope.c_str()));
    }
  }
  // libcurl keeps the pointer and does not copy the list, so `rcpt` must live until the transfer
  // is over; the same holds for `headers`.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  // A password never travels in clear: with credentials the exchange must
  // go over TLS, and a server that offers none is a failure. Without them
  // TLS is used when offered.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(credentials ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  // The certificates trusted: the system's, or those of the file that
  // SSL_CERT_FILE names (the usual convention).
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca != nullptr && *ca != '\0') {
    curl_easy_setopt(c, CURLOPT_CAINFO, ca);
  }
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, m.connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, m.timeout_ms);
  // Stops libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  apply_wait_limits(c, m.waits);
  // Starts out empty so that wait_failure reads a terminated string even when libcurl writes no
  // message.
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  List headers;
  auto header = [&headers](const std::string& line) {
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  header("Date: " + mail_date(std::time(nullptr)));
  header("From: " + header_address(m.from));
  header("To: " + join(m.to));
  if (!m.cc.empty()) header("Cc: " + join(m.cc));
  header("Subject: " + encoded_words(m.subject));
  header("Message-ID: " + message_id(sender));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, m.body.data(), m.body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  if (!m.attachment.empty()) {
    curl_mimepart* file = curl_mime_addpart(mime.get());
    // An unreadable attachment ends the call here, before the server is contacted. On success
    // libcurl also names the part after the file.
    if (curl_mime_filedata(file, m.attachment.c_str()) != CURLE_OK) {
      r.error = "attachment cannot be read";
      return r;
    }
    curl_mime_type(file, "application/octet-stream");
    curl_mime_encoder(file, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_USE_SSL_FAILED) {
    r.error = "the server offers no TLS: the password is not sent in clear";
    return r;
  }
  if (rc != CURLE_OK) {
    // Gives a text only for a stall or an Esc; for other endings it is empty and libcurl's general
    // text for the code is used.
    r.error = wait_failure(rc, error, m.waits);
    if (r.error.empty()) r.error = curl_easy_strerror(rc);
    return r;
  }
  r.sent = true;
  return r;
}

}  // namespace xb::net
