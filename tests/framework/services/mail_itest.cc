// Mail through a real SMTP server on 127.0.0.1 (python3-aiosmtpd, started
// by the test) that stores the envelope and each message it receives, and
// requires a password given over STARTTLS (a certificate of its own, made
// by the test and trusted through SSL_CERT_FILE).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "framework/services/mail.h"
#include "framework/services/service_fixture.h"
#include "platform/workstation.h"
#include "support/loopback.h"
#include "support/scoped_env.h"
#include "xbase/compile.h"
#include "xbase/net/smtp.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/table/table_fixtures.h"

// Sends mail through H_TRIMITEREMAIL and xb::net::send_mail to servers on the loopback address,
// then checks what arrived or why nothing did. Server runs a Python script as a child process that
// writes each message out as files, which the tests read back; its messages() count tells whether
// a refused send got through after all. HangingSmtpServer answers from a thread of the test itself
// and goes quiet after DATA, for the waits that must be cut short. Limits set with
// set_mail_timeouts outlive the call that needed them, so the tests put them back before they end.
extern char** environ;

namespace services {
namespace {

namespace fs = std::filesystem;

// The server: argv port, directory, login, password. Each message n gives
// n.env (sender, then the recipients), n.eml (as received), n.subject and
// n.body (decoded UTF-8), n.att (the attachment's bytes), n.headers (the
// header names).
const char* const kServer = R"PY(
import sys, os, time, email, email.policy, warnings, logging
warnings.filterwarnings("ignore")
logging.disable(logging.CRITICAL)
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult
port, folder, login, password = int(sys.argv[1]), sys.argv[2], sys.argv[3].encode(), sys.argv[4].encode()
tls = None
if sys.argv[5] != "-":
    import ssl
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(sys.argv[5], sys.argv[6])
count = [0]
class Handler:
    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        base = os.path.join(folder, str(count[0]))
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        with open(base + ".headers", "w") as f:
            f.write("\n".join(msg.keys()) + "\n")
        with open(base + ".subject", "wb") as f:
            f.write(str(msg["Subject"]).encode("utf-8"))
        with open(base + ".from", "wb") as f:
            f.write((str(msg["From"]) + "\n" + str(msg["To"])).encode("utf-8"))
        lines, longest, inside = envelope.original_content.split(b"\r\n"), 0, False
        for l in lines:
            if l == b"":
                break
            inside = l.startswith((b"Subject:", b"From:", b"To:")) or (inside and l.startswith(b" "))
            if inside:
                longest = max(longest, len(l))
        with open(base + ".longest", "w") as f:
            f.write(str(longest))
        for part in msg.walk():
            if part.get_content_maintype() == "multipart":
                continue
            if part.get_filename():
                with open(base + ".att", "wb") as f:
                    f.write(part.get_payload(decode=True))
            else:
                with open(base + ".body", "wb") as f:
                    f.write(part.get_payload(decode=True))
        return "250 OK"
def check(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == login and auth_data.password == password
    return AuthResult(success=ok, handled=False)
c = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=check, auth_required=True,
               auth_require_tls=False, tls_context=tls, require_starttls=tls is not None)
c.start()
print("ready", flush=True)
while True:
    time.sleep(1)
)PY";

// The server offers STARTTLS unless `tls` is false (then a password would
// travel in clear, and the server would take it).
struct Server {
  // Returns only once the script has printed its ready line, so a test can send at once. The steps
  // depend on each other: the certificate must exist before the script loads it, and the mail
  // directory before the first message is stored. With tls false both paths stay "-", which the
  // script takes as no TLS context.
  Server(const std::string& folder, const std::string& login, const std::string& password, bool tls = true) {
    port = testing_support::unused_port();
    std::string cert = "-", key = "-";
    if (tls) {
      cert = folder + "/cert.pem";
      key = folder + "/key.pem";
      // The order of the redirections matters: stderr goes to the captured output first, and only
      // then is stdout dropped. The word made is echoed only if openssl succeeds; otherwise the
      // captured text is its error, which the check below prints.
      const std::string made = xb::testing::run_command(
          "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 "
          "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>&1 >/dev/null && echo made");
      EXPECT_NE(made.find("made"), std::string::npos) << made;
      trust.emplace("SSL_CERT_FILE", cert);
    }
    const std::string script = folder + "/server.py";
    std::ofstream(script) << kServer;
    fs::create_directories(folder + "/mail");
    mail = folder + "/mail/";
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The child's stdout becomes the write end of the pipe, and its copy of the read end is
    // closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {"/usr/bin/python3", script, std::to_string(port), mail, login, password, cert, key};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change or go away before
    // posix_spawn returns. The list has to end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // Reads one byte at a time up to the line end. The parent's write end is already closed here,
    // so a script that dies early gives end of file and an empty line, which fails the check
    // instead of blocking forever.
    std::string line;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    EXPECT_EQ(line, "ready");
  }
  ~Server() {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  std::size_t messages() const {
    std::size_t n = 0;
    // Each message has several files but a single .eml, so counting that extension counts
    // messages; the comparison adds 1 or 0.
    for (const auto& e : fs::directory_iterator(mail)) n += e.path().extension() == ".eml";
    return n;
  }
  pid_t pid = -1;
  int port = 0;
  std::string mail;
  // Empty without TLS, so SSL_CERT_FILE is touched only when there is a certificate to trust.
  std::optional<xb::testing::ScopedEnv> trust;
};

TEST(Mail, AMessageReachesTheServerWhole) {
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  // The login and password hold @, : and /, which would break a URL if they were put into one
  // unescaped.
  Server server(dir.path, "ion@firma.ro", "p@ss:w/rd");
  const std::string attachment = dir.path + "/bilant.bin";
  std::string bytes;
  // 7 and 256 share no factor, so the first 256 bytes take every value once, among them zero, CR
  // and LF. An attachment sent as text or cut at a zero byte would not come back equal.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7 % 256);
  std::ofstream(attachment, std::ios::binary) << bytes;
  const std::string subject = xb::utf8_to_cp852("Situa\xC8\x9Bii financiare \xC4\x83\xC3\xA2\xC3\xAE\xC8\x99 "
                                                "anul 2026, cu un subiect destul de lung ca sa fie taiat");
  // Mixes bare LF with CRLF and starts a line with a dot. The body must come back with CRLF
  // throughout and with that dot neither lost nor doubled, although SMTP gives a leading dot a
  // meaning of its own.
  const std::string body = xb::utf8_to_cp852("Bun\xC4\x83 ziua,\n.linie cu punct\r\nAnex\xC4\x83m bilan\xC8\x9Bul.\n");

  MailArgs m{"ion@firma.ro", "p@ss:w/rd", "127.0.0.1:" + std::to_string(server.port), "ion@firma.ro",
             "a@x.ro; b@y.ro", " c@z.ro ", "ascuns@w.ro", attachment, subject, body};
  ASSERT_TRUE(H_TRIMITEREMAIL(m));
  ASSERT_EQ(server.messages(), 1u);
  // The envelope lists the sender, then To, Cc and Bcc in that order. The hidden recipient must be
  // here to get the mail, while the checks below make sure that neither a Bcc header nor the
  // address shows in the message.
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.env"), "ion@firma.ro\na@x.ro\nb@y.ro\nc@z.ro\nascuns@w.ro\n");
  const std::string headers = xb::testing::read_bytes(server.mail + "1.headers");
  for (const char* h : {"Date\n", "From\n", "To\n", "Cc\n", "Subject\n", "Message-ID\n"}) {
    EXPECT_NE(headers.find(h), std::string::npos) << h << headers;
  }
  EXPECT_EQ(headers.find("Bcc"), std::string::npos);
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.eml").find("ascuns"), std::string::npos);
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.subject"), xb::cp852_to_utf8(subject));
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.body"),
            "Bun\xC4\x83 ziua,\r\n.linie cu punct\r\nAnex\xC4\x83m bilan\xC5\xA3ul.\r\n");  // 852 has t-cedilla
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.att"), bytes);
}

TEST(Mail, RefusedInputAndFailuresSendNothing) {
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  Server server(dir.path, "ion", "parola");
  const std::string at = "127.0.0.1:" + std::to_string(server.port);
  const MailArgs good{"ion", "parola", at, "ion@firma.ro", "a@x.ro", "", "", "", "Subiect", "Text"};
  struct Case {
    const char* what;
    MailArgs args;
  };
  // Changes a copy, so each case differs from good in one field and good itself can still be sent
  // afterwards.
  auto with = [&](auto change) {
    MailArgs a = good;
    change(a);
    return a;
  };
  const std::vector<Case> cases = {
      {"line end in the subject", with([](MailArgs& a) { a.subject = "S\r\nBcc: x@y.ro"; })},
      {"line end in to", with([](MailArgs& a) { a.to = "a@x.ro\nb@y.ro"; })},
      {"line end in bcc", with([](MailArgs& a) { a.bcc = "a@x.ro\r"; })},
      {"line end in from", with([](MailArgs& a) { a.from = "a@x.ro\n"; })},
      {"no to", with([](MailArgs& a) { a.to = " ; , "; })},
      {"missing attachment", with([&](MailArgs& a) { a.attachment = dir.path + "/lipsa.pdf"; })},
      {"directory as attachment", with([&](MailArgs& a) { a.attachment = dir.path; })},
      {"wrong password", with([](MailArgs& a) { a.password = "gresit"; })},
      {"refused connection", with([](MailArgs& a) { a.server = "127.0.0.1:" + std::to_string(testing_support::unused_port()); })},
  };
  for (const Case& c : cases) EXPECT_FALSE(H_TRIMITEREMAIL(c.args)) << c.what;
  EXPECT_EQ(server.messages(), 0u);
  // The unchanged arguments do get through, so the zero above comes from the refusals and not from
  // a server that was down.
  EXPECT_TRUE(H_TRIMITEREMAIL(good));
  EXPECT_EQ(server.messages(), 1u);

  // A server that never answers: false within the bound.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one, which getsockname reads back below. Nothing
  // ever accepts on this socket: the kernel completes the connection from the listen queue, and
  // the client then waits for a greeting that never comes.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(silent, 1);
  socklen_t n = sizeof a;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &n);
  set_mail_timeouts(500, 1500);
  EXPECT_FALSE(H_TRIMITEREMAIL(with([&](MailArgs& m) { m.server = "127.0.0.1:" + std::to_string(ntohs(a.sin_port)); })));
  set_mail_timeouts(15000, 120000);
  ::close(silent);

  // The utility edition: its message, false, nothing sent.
  xb::rt().state<platform::Edition>().linux_utility = true;
  // Queues the key that dismisses the message. The script being empty afterwards shows that the
  // message did appear and took it.
  t.terminal->script().key("Enter");
  EXPECT_FALSE(xb::eval_text("H_TRIMITEREMAIL('ion', 'parola', '" + at +
                             "', 'ion@firma.ro', 'a@x.ro', '', '', '', 'S', 'T')").logical());
  EXPECT_TRUE(t.terminal->script().empty());
  EXPECT_EQ(server.messages(), 1u);
}

// An SMTP server on 127.0.0.1 that takes the envelope, then holds the
// message: after DATA it reads and never answers. Every wait is bounded
// and the destructor stops it.
class HangingSmtpServer {
 public:
  // The socket is bound and listening before the thread starts, so address() is valid at once and
  // a client that connects early waits in the queue.
  HangingSmtpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t n = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: serve() uses listener_ until it returns, so the flag is set first, the
  // thread joined next, and the socket closed last.
  ~HangingSmtpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  // Waits at most 20 ms, so both loops in serve() look at stop_ again soon. A connection closed by
  // the client counts as readable too; the read then gives 0 and ends the inner loop.
  bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 20) > 0;
  }
  // Handles one client at a time, and goes back to accepting when that client leaves.
  void serve() {
    while (!stop_) {
      if (!readable(listener_)) continue;
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      const auto say = [c](const std::string& line) { (void)!::write(c, line.data(), line.size()); };
      say("220 127.0.0.1 ESMTP\r\n");
      std::string got;
      bool data = false;
      while (!stop_) {
        if (!readable(c)) continue;
        char buf[4096];
        const ssize_t k = ::read(c, buf, sizeof buf);
        if (k <= 0) break;
        // The bytes are still read, so the client can finish sending and is left waiting for the
        // reply, not for room to write.
        if (data) continue;  // the message: taken, never answered
        got.append(buf, static_cast<std::size_t>(k));
        // One read may bring several commands or part of one. Each complete line is answered and
        // removed, and a tail without its line end stays in got for the next read: after "MAIL
        // FROM:<a>\r\nRC" only MAIL gets its 250. The loop stops at DATA, since what follows is
        // the message.
        for (std::size_t end; !data && (end = got.find("\r\n")) != std::string::npos;) {
          const std::string command = got.substr(0, 4);
          got.erase(0, end + 2);
          if (command == "EHLO" || command == "HELO") say("250 127.0.0.1\r\n");
          else if (command == "DATA") say("354 go on\r\n"), data = true;
          else say("250 OK\r\n");
        }
      }
      ::close(c);
    }
  }
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it while the serving thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server that takes the message and then says nothing is left after the
// stall limit (1 s here, 30 s in the program), or at once with Esc; each
// with its reason, well inside the total bound.
TEST(Mail, AStalledServerOrEscEndsTheWait) {
  struct Case {
    bool esc;
    const char* reason;
  };
  for (const Case& c : {Case{false, "no answer from the server for 1 s: the exchange was ended"},
                        Case{true, "interrupted with Esc"}}) {
    SCOPED_TRACE(c.reason);
    testing::ServiceRuntime t;
    HangingSmtpServer server;
    // The Esc case gets a stall limit of 60 s, so the stall cannot be what ends its wait; the
    // other case presses no key and has 1 s.
    set_mail_timeouts(5000, 60000, c.esc ? 60 : 1);
    if (c.esc) t.terminal->script().key("Esc");
    EXPECT_FALSE(H_TRIMITEREMAIL({"", "", server.address(), "ion@firma.ro", "a@x.ro", "", "", "", "Subiect", "Text"}));
    EXPECT_EQ(last_mail_error(), c.reason);
    set_mail_timeouts(15000, 120000);
  }
}

// A password never travels in clear: a server without STARTTLS (which would
// take it) is refused with its reason and gets nothing.
TEST(Mail, APasswordOnlyOverTls) {
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  // Without TLS the script still checks the login and would accept this password, so the refusal
  // has to come from the client.
  Server server(dir.path, "ion", "parola", false);
  const std::string at = "127.0.0.1:" + std::to_string(server.port);
  xb::net::MailMessage m;
  m.url = "smtp://" + at;
  m.user = "ion";
  m.password = "parola";
  m.from = "ion@firma.ro";
  m.to = {"a@x.ro"};
  m.subject = "S";
  m.body = "T";
  // Called directly first, because its result carries the reason; H_TRIMITEREMAIL below is checked
  // for its plain false on the same server.
  const xb::net::MailResult r = xb::net::send_mail(m);
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(r.error, "the server offers no TLS: the password is not sent in clear");
  const MailArgs args{"ion", "parola", at, "ion@firma.ro", "a@x.ro", "", "", "", "S", "T"};
  EXPECT_FALSE(H_TRIMITEREMAIL(args));
  EXPECT_EQ(server.messages(), 0u);
}

// A sender and a recipient written "Name <address>": the envelope takes the
// address, the header the name (encoded when not ASCII); a subject of 700
// Romanian characters goes out folded, no line past 76 characters.
TEST(Mail, DisplayNamesAndALongSubject) {
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  Server server(dir.path, "ion", "parola");
  std::string subject;
  // Each turn adds five two-byte letters, a space and ab: 13 bytes, 1300 in all. The space also
  // ends the last hex escape, which would otherwise take a and b as further digits.
  for (int i = 0; i < 100; ++i) subject += "\xC4\x83\xC3\xA2\xC3\xAE\xC8\x99\xC8\x9B ab";
  // The literal is split because e and f are hex digits and would be read as part of the escape
  // before them.
  const std::string sender = xb::utf8_to_cp852("Contabil \xC8\x98" "ef <sef@firma.ro>");
  const MailArgs m{"ion",  "parola", "127.0.0.1:" + std::to_string(server.port), sender, "\"Ana Pop\" <ana@x.ro>; b@y.ro",
                   "",     "",       "",
                   xb::utf8_to_cp852(subject), "Text"};
  ASSERT_TRUE(H_TRIMITEREMAIL(m));
  ASSERT_EQ(server.messages(), 1u);
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.env"), "sef@firma.ro\nana@x.ro\nb@y.ro\n");
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.from"),
            "Contabil \xC5\x9E" "ef <sef@firma.ro>\nAna Pop <ana@x.ro>, b@y.ro");  // 852 has S-cedilla
  // The expected text goes through code page 852 and back as well, since the comma-below letters
  // return from it with a cedilla.
  EXPECT_EQ(xb::testing::read_bytes(server.mail + "1.subject"), xb::cp852_to_utf8(xb::utf8_to_cp852(subject)));
  // The Subject, From and To lines, folded.
  EXPECT_LE(std::stoi(xb::testing::read_bytes(server.mail + "1.longest")), 76);
}

TEST(Mail, AddressListsAndEncodedWords) {
  // The comma inside the quotes belongs to the name, and the blanks within the angle brackets are
  // dropped.
  const xb::net::MailAddress named = xb::net::parse_mail_address(" \"Sef, Ion\" < sef@firma.ro > ");
  EXPECT_EQ(named.display, "Sef, Ion");
  EXPECT_EQ(named.address, "sef@firma.ro");
  EXPECT_EQ(xb::net::parse_mail_address("a@x.ro").address, "a@x.ro");
  // Semicolons and commas both separate; blanks around an address and empty pieces between
  // separators disappear.
  EXPECT_EQ(mail_addresses(" a@x.ro ;b@y.ro,, c@z.ro ;"), (std::vector<std::string>{"a@x.ro", "b@y.ro", "c@z.ro"}));
  EXPECT_TRUE(mail_addresses("  ").empty());
  EXPECT_EQ(xb::net::encoded_words("Bilant 2026"), "Bilant 2026");
  // Words of at most 75 characters, never cutting a letter of two bytes.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\xC8\x9B";
  const std::string words = xb::net::encoded_words(text);
  std::size_t at = 0, count = 0;
  while (at < words.size()) {
    std::size_t end = words.find("\r\n ", at);
    if (end == std::string::npos) end = words.size();
    // A full word holds 38 bytes: 10 characters of prefix, 52 of base64 and 2 to close make 64. A
    // 39th byte would fit in the same 52 but cut a two-byte letter in half. With "Subject: " in
    // front, the first line comes to 73, still under 76.
    EXPECT_LE(end - at, 64u);
    EXPECT_EQ(words.compare(at, 10, "=?UTF-8?B?"), 0);
    ++count;
    // Skips the CRLF and the blank that fold the line. After the last word this lands past the end
    // and stops the loop.
    at = end + 3;
  }
  EXPECT_EQ(count, 3u);  // 80 bytes: 38 + 38 + 4
}

}  // namespace
}  // namespace services
