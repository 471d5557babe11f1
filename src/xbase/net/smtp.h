// One e-mail message sent over SMTP through libcurl.
//
// The envelope holds the sender and every To, Cc and Bcc address (the
// address inside the brackets of "Name <address>"); the headers hold Date,
// From, To, Cc (when any; one address to a folded line), Subject (as UTF-8
// encoded words, folded) and Message-ID, never Bcc. The body is a UTF-8 text part in
// quoted-printable; an attachment is a base64 part read from its file. The
// credentials go to the server as they are (never inside the URL), and only
// over TLS: with credentials a server that offers no STARTTLS (nor smtps)
// is a failure ("the server offers no TLS: ..."); without them STARTTLS is
// used when offered. The certificates trusted are the system's, or those of
// the file SSL_CERT_FILE names. Connect and whole-exchange times are
// bounded, as are stalls (waits.h), and Esc breaks the wait off; nothing is
// retried. Header values must hold no CR or LF (the
// caller refuses such input).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/net/waits.h"

namespace xb::net {

struct MailMessage {
  std::string url;  // smtp://host[:port]
  std::string user, password;
  std::string from;
  std::vector<std::string> to, cc, bcc;
  std::string subject;  // UTF-8
  std::string body;     // UTF-8
  std::string attachment;  // a file path, or ""
  long connect_timeout_ms = 15000;
  long timeout_ms = 120000;
  WaitLimits waits;  // a stalled server, Esc
};

struct MailResult {
  bool sent = false;
  std::string error;  // why not, in English
};

MailResult send_mail(const MailMessage& m);

// "=?UTF-8?B?...?=" words of at most 64 characters, cut between characters,
// one to a folded line (CR LF and a blank between them), so no header line
// passes 76 characters; a plain ASCII text without "=?" stays as it is.
std::string encoded_words(std::string_view utf8);

// An address as written: "Name <address>" (the name may be quoted) or the
// bare address. The envelope takes `address`; the header shows the name
// (encoded when not ASCII) before it.
struct MailAddress {
  std::string display;
  std::string address;
};
MailAddress parse_mail_address(std::string_view written);
// "Sat, 12 Dec 2026 14:20:05 +0200" for a moment (seconds since the epoch),
// in local time.
std::string mail_date(long long epoch_seconds);

}  // namespace xb::net
