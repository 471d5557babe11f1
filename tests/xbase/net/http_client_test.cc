// The HTTP client as stored expressions use it, against a server of the
// test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include "xbase/net/http.h"
#include "xbase/net/loopback_server.h"
#include "xbase/compile.h"
#include "xbase/io/io_fixture.h"
#include "xbase/runtime.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/term.h"

namespace xb::net {
namespace {

using testing::http_answer;
using testing::LoopbackServer;

class HttpClient : public io::testing::IoTest {
 protected:
  // Makes the client of the stored expressions on an address.
  void client_on(const std::string& url) {
    rt().vars.assign("CURL", Value(url));
    eval_text("O := TIpClientHttp():New(CURL)");
  }
  static Value ev(std::string_view text) { return eval_text(text); }
};

TEST_F(HttpClient, AnswersBodiesStatusAndHeaders) {
  LoopbackServer server([](const std::string& request) {
    if (request.starts_with("GET /rates.xml ")) return http_answer(200, "OK", "<a>1</a>", "X-Kind: rates\r\n");
    return http_answer(404, "Not Found", "<html>missing</html>");
  });
  client_on(server.url("/rates.xml"));
  EXPECT_TRUE(ev("O:Open()").logical_or(false));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "<a>1</a>");
  EXPECT_EQ(ev("O:nReplyCode").num_or(0), 200);
  EXPECT_EQ(ev("HGET(O:hHeaders, 'X-Kind')").str_or("?"), "rates");
  EXPECT_EQ(ev("O:cError").str_or("?"), "");
  EXPECT_TRUE(ev("O:Close()").logical_or(false));

  // A page that is not there: nothing read, the status and the reason kept.
  client_on(server.url("/none.xml"));
  EXPECT_TRUE(ev("O:Open()").logical_or(false));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");
  EXPECT_EQ(ev("O:nReplyCode").num_or(0), 404);
  EXPECT_EQ(ev("O:cError").str_or("?"), "HTTP/1.1 404 Not Found");
  make_file("kept.xml", "old");
  rt().vars.assign("F", Value(path("kept.xml")));
  EXPECT_FALSE(ev("O:ReadToFile(F)").logical_or(true));
  EXPECT_EQ(contents("kept.xml"), "old");
}

TEST_F(HttpClient, UnreachableSilentAndForeignAddressesFailWithAReason) {
  // Nothing listens: Open says so at once.
  client_on("http://127.0.0.1:" + std::to_string(LoopbackServer::closed_port()) + "/x");
  EXPECT_FALSE(ev("O:Open()").logical_or(true));
  EXPECT_NE(ev("O:cError").str_or(""), "");
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");

  // A server that accepts and never answers: the timeout ends the exchange.
  LoopbackServer silent([](const std::string&) { return std::string(); });
  client_on(silent.url("/slow"));
  ev("O:nTimeout := 300");
  EXPECT_TRUE(ev("O:Open()").logical_or(false));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");
  EXPECT_NE(ev("O:cError").str_or("").find("timed out"), std::string::npos) << ev("O:cError").str_or("");

  // Only http and https: other schemes are refused before any connection.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/x"}) {
    SCOPED_TRACE(url);
    client_on(url);
    EXPECT_FALSE(ev("O:Open()").logical_or(true));
    EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");
    EXPECT_EQ(ev("O:cError").str_or(""), "only http and https addresses are allowed");
  }
  client_on("HTTP://127.0.0.1:" + std::to_string(silent.port()) + "/");  // the scheme without case
  EXPECT_TRUE(ev("O:Open()").logical_or(false));
}

// A server that accepts and then says nothing is left after the stall
// limit (1 s here, 30 s in the program), and Esc typed while the client
// waits ends the wait at once; each with its reason, well inside the total
// bound.
TEST_F(HttpClient, AStalledServerOrEscEndsTheWait) {
  LoopbackServer silent([](const std::string&) { return std::string(); });
  HttpRequest request;
  request.url = silent.url("/slow");
  request.timeout_ms = 60000;
  request.waits.low_speed_seconds = 1;
  EXPECT_EQ(perform(request).error, "no answer from the server for 1 s: the exchange was ended");

  use_headless().script().key("Esc");
  client_on(silent.url("/slow"));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");
  EXPECT_EQ(ev("O:cError").str_or(""), "interrupted with Esc");
}

TEST_F(HttpClient, ARedirectLoopEnds) {
  int requests = 0;
  LoopbackServer server([&](const std::string& request) {
    ++requests;
    if (request.starts_with("GET /loop ")) return http_answer(302, "Found", "", "Location: /loop\r\n");
    if (request.starts_with("GET /moved ")) return http_answer(301, "Moved", "", "Location: /here\r\n");
    return http_answer(200, "OK", "arrived");
  });
  client_on(server.url("/moved"));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "arrived");
  requests = 0;
  client_on(server.url("/loop"));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");
  EXPECT_NE(ev("O:cError").str_or("").find("redirect"), std::string::npos) << ev("O:cError").str_or("");
  EXPECT_LE(requests, 11);
}

TEST_F(HttpClient, PostsTextsAndForms) {
  LoopbackServer echo([](const std::string& request) {
    const std::size_t body = request.find("\r\n\r\n") + 4;
    const bool form = request.find("application/x-www-form-urlencoded") != std::string::npos;
    return http_answer(200, "OK", std::string(form ? "form:" : "text:") + request.substr(body));
  });
  client_on(echo.url("/post"));
  ev("O:hFields := HASH('Content-Type', 'text/xml')");
  EXPECT_TRUE(ev("O:Post('<q/>')").logical_or(false));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "text:<q/>");
  ev("O:hFields := HASH()");
  // The form goes as UTF-8: a 852 letter (a with breve) becomes two bytes.
  EXPECT_TRUE(ev("O:Post(HASH('a', '1', 'b', 'x y' + CHR(199) + '&'))").logical_or(false));
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "form:a=1&b=x%20y%C4%83%26");
}

// A header field holding CR or LF (in its value or its name) is refused
// before anything is sent: it cannot add a header line of its own.
TEST_F(HttpClient, HeaderFieldsWithLineBreaksAreRefused) {
  int requests = 0;
  std::string seen;
  LoopbackServer server([&](const std::string& request) {
    ++requests;
    seen = request;
    return http_answer(200, "OK", "ok");
  });
  for (const char* fields : {"HASH('X-A', 'v' + CHR(13) + CHR(10) + 'X-Injected: 1')", "HASH('X-A', 'v' + CHR(10) + 'X-B: 2')",
                             "HASH('X-A' + CHR(13) + CHR(10) + 'X-Injected', '1')"}) {
    SCOPED_TRACE(fields);
    client_on(server.url("/h"));
    ev(std::string("O:hFields := ") + fields);
    EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "");
    EXPECT_NE(ev("O:cError").str_or("").find("line break"), std::string::npos) << ev("O:cError").str_or("");
  }
  EXPECT_EQ(requests, 0) << seen;
  client_on(server.url("/h"));
  ev("O:hFields := HASH('X-A', 'plain')");
  EXPECT_EQ(ev("O:ReadAll()").str_or("?"), "ok");
  EXPECT_NE(seen.find("X-A: plain\r\n"), std::string::npos) << seen;
}

TEST_F(HttpClient, LargeBodiesArriveWhole) {
  std::string big(10u << 20, 'x');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  LoopbackServer server([&](const std::string&) { return http_answer(200, "OK", big); });
  client_on(server.url("/big"));
  EXPECT_TRUE(ev("O:ReadAll()").str_or("") == big);
  rt().vars.assign("F", Value(path("big.bin")));
  EXPECT_TRUE(ev("O:ReadToFile(F)").logical_or(false));
  EXPECT_TRUE(contents("big.bin") == big);
}

}  // namespace
}  // namespace xb::net
