// H_TRIMITEREMAIL: one e-mail message through an SMTP server.
//
// Arguments: user, password, server ("host" or "host:port"), from, to, cc,
// bcc, attachment (a file path or ""), subject, body. Address lists are
// split at "," and ";" and trimmed. Refused before anything is sent
// (false): a CR or LF in from, to, cc, bcc, subject or attachment, no To
// address, an attachment that is not a readable file. Subject and body go
// from CP852 to UTF-8, the body's lines ending CR LF. The user and the
// password are handed to the mail client apart from the address, so "@" and
// ":" in them work. True when the server took the message. The Linux
// utility edition shows "Pentru aceasta operatie utilizati versiunea
// Windows a programului !" and gives false.
#pragma once

#include <string>
#include <vector>

#include "xbase/net/waits.h"
#include "xbase/registry.h"

namespace services {

struct MailArgs {
  std::string user, password, server, from, to, cc, bcc, attachment, subject, body;
};

bool H_TRIMITEREMAIL(const MailArgs& a);

// The addresses of a list: split at "," and ";", trimmed, empty ones out.
std::vector<std::string> mail_addresses(const std::string& list);

// The bounds of one exchange (tests lower them): connecting, the whole
// exchange, and how long the server may send nothing. Esc typed while the
// exchange waits ends it too.
void set_mail_timeouts(long connect_ms, long total_ms, long stall_seconds = xb::net::kDefaultLowSpeedSeconds);

// Why the last message was not sent, in English ("interrupted with Esc",
// "no answer from the server for 30 s: the exchange was ended"); "" after
// one that was.
const std::string& last_mail_error();

// The message of the utility edition for what needs the workstation's
// Windows programs; false.
bool windows_only();

void register_mail_functions(xb::Registry& r);

}  // namespace services
