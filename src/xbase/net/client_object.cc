// The TIPCLIENTHTTP object (see functions.h).
#include <memory>
#include <optional>

#include "xbase/io/files.h"
#include "xbase/names.h"
#include "xbase/net/functions.h"
#include "xbase/net/http.h"
#include "xbase/stdlib/codepage.h"

#include <cerrno>

#include <unistd.h>

namespace xb::net {

namespace {

// The text is turned into UTF-8 before encoding, so one accented letter may give several %XX
// groups. A space, byte 0x20, has the halves 2 and 0 and becomes "%20", not "+".
std::string url_encoded(std::string_view cp852) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : cp852_to_utf8(cp852)) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Values other than strings and numbers give an empty text, so a logical used as a header value is
// sent empty.
std::string text_of(const Value& v) {
  const Value& d = v.deref();
  if (d.is_string()) return d.str();
  if (d.is_number()) return std::to_string(d.int_or(0));
  return {};
}

// A script reaches everything here through send, and a message with a leading underscore assigns a
// property. Each exchange is built afresh by request() from the properties as they stand, and
// took() stores its outcome for the reply properties. The object has to be owned by a shared_ptr,
// because send makes a shared pointer to itself on every call.
class ClientObject final : public Object, public std::enable_shared_from_this<ClientObject> {
 public:
  std::string class_name() const override { return "TIPCLIENTHTTP"; }
  Value send(std::string_view message, std::span<const Value> args) override;

 private:
  Value arg(std::span<const Value> a, std::size_t i) const { return i < a.size() ? a[i].deref() : Value(); }
  HttpRequest request() const;
  void took(const HttpResponse& r);
  bool open(const Value& url);
  std::string read_all();
  bool read_to_file(const std::string& path);
  bool post(const Value& data);

  std::string url_;
  // Both timeouts are kept as Values, so a script reads back what it assigned; they become numbers
  // only when they are used.
  Value connect_timeout_ = Value(static_cast<int>(kDefaultConnectTimeoutMs));
  Value timeout_ = Value(static_cast<int>(kDefaultTimeoutMs));
  Value fields_ = Value(make_hash());
  int status_ = 0;
  std::string reply_, error_;
  Value headers_ = Value(make_hash());
  std::optional<std::string> answer_;  // of the last Post, for ReadAll
};

HttpRequest ClientObject::request() const {
  HttpRequest r;
  r.url = url_;
  r.connect_timeout_ms = static_cast<long>(connect_timeout_.int_or(kDefaultConnectTimeoutMs));
  r.timeout_ms = static_cast<long>(timeout_.int_or(kDefaultTimeoutMs));
  r.waits.interrupted = esc_typed;
  // A script may assign anything to hFields; unless it is a hash, no extra headers are sent.
  if (fields_.is_hash()) {
    for (const Hash::Entry& e : fields_.hsh().entries) r.headers.emplace_back(text_of(e.key), text_of(e.value));
  }
  return r;
}

void ClientObject::took(const HttpResponse& r) {
  status_ = r.status;
  reply_ = r.status_line;
  HashPtr h = make_hash();
  for (const auto& [name, value] : r.headers) h->set(Value(name), Value(value));
  headers_ = Value(h);
  error_ = r.error;
  // A completed exchange carries no error text of its own, so for an unsuccessful status the
  // status line becomes the error.
  if (r.completed && !r.success()) error_ = r.status_line.empty() ? "no status" : r.status_line;
}

bool ClientObject::open(const Value& url) {
  if (url.is_string()) url_ = url.str();
  // can_connect writes the text only on failure, so an earlier error has to be cleared first. The
  // last reply's status and headers stay as they were.
  error_.clear();
  return can_connect(url_, static_cast<long>(connect_timeout_.int_or(kDefaultConnectTimeoutMs)), error_);
}

std::string ClientObject::read_all() {
  // The answer to a Post is handed out once; the next ReadAll sends a GET.
  if (answer_) {
    std::string body = std::move(*answer_);
    answer_.reset();
    return body;
  }
  HttpResponse r = perform(request());
  took(r);
  return r.success() ? std::move(r.body) : std::string();
}

bool ClientObject::read_to_file(const std::string& path) {
  HttpResponse r;
  bool failed_write = false;
  const int rc = io::replace_file(path, [&](int fd) {
    r = perform(request(), [&](std::string_view piece) {
      while (!piece.empty()) {
        // write may take only part of the piece, so the loop goes on with the rest, and a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          failed_write = true;
          // False makes on_body report a short count, which ends the transfer.
          return false;
        }
        piece.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    });
    // Pieces are written before the outcome is known, so a non-zero result has to tell
    // replace_file that the exchange failed.
    return r.success() ? 0 : -1;
  });
  took(r);
  // Comes after took(), which overwrites error_: a refused write would otherwise show only the
  // transfer's own message. The second test covers a failure outside the writing loop, when the
  // exchange itself reported nothing.
  if (failed_write) error_ = "the file could not be written: " + path;
  if (rc != 0 && error_.empty()) error_ = "the file could not be written: " + path;
  return rc == 0;
}

bool ClientObject::post(const Value& data) {
  HttpRequest r = request();
  r.post = true;
  if (data.is_hash()) {
    for (const Hash::Entry& e : data.hsh().entries) {
      // A hash of a = 1 and b = "x y" becomes "a=1&b=x%20y".
      if (!r.body.empty()) r.body += '&';
      r.body += url_encoded(text_of(e.key)) + "=" + url_encoded(text_of(e.value));
    }
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  } else {
    r.body = text_of(data);
  }
  HttpResponse answer = perform(r);
  took(answer);
  // A failed Post leaves an empty text and not an empty optional, so the ReadAll after it returns
  // "" and does not send a GET.
  answer_ = answer.success() ? std::move(answer.body) : std::string();
  return answer.success();
}

Value ClientObject::send(std::string_view message, std::span<const Value> args) {
  const std::string m = upper_name(message);
  const Value self(std::static_pointer_cast<Object>(shared_from_this()));
  if (m == "NEW") {
    url_ = text_of(arg(args, 0));
    return self;
  }
  if (m == "OPEN") return Value(open(arg(args, 0)));
  if (m == "READALL") return Value(read_all());
  if (m == "READTOFILE") return Value(read_to_file(text_of(arg(args, 0))));
  if (m == "POST") return Value(post(arg(args, 0)));
  if (m == "CLOSE") {
    // Drops an answer not yet read, so a later ReadAll sends a GET; the address, headers and
    // timeouts remain.
    answer_.reset();
    return Value(true);
  }
  if (m == "CURL") return Value(url_);
  if (m == "_CURL") return Value(url_ = text_of(arg(args, 0)));
  if (m == "NCONNTIMEOUT") return connect_timeout_;
  if (m == "_NCONNTIMEOUT") return connect_timeout_ = arg(args, 0);
  if (m == "NTIMEOUT") return timeout_;
  if (m == "_NTIMEOUT") return timeout_ = arg(args, 0);
  if (m == "HFIELDS") return fields_;
  if (m == "_HFIELDS") return fields_ = arg(args, 0);
  if (m == "NREPLYCODE") return Value(status_);
  if (m == "CREPLY") return Value(reply_);
  if (m == "HHEADERS") return headers_;
  if (m == "CERROR") return Value(error_);
  // Messages not matched above are left to the base class, with the name as the caller wrote it.
  return Object::send(message, args);
}

}  // namespace

void register_net_functions(Registry& r) {
  r.add("TIPCLIENTHTTP", [](Args&) { return Value(std::static_pointer_cast<Object>(std::make_shared<ClientObject>())); });
}

}  // namespace xb::net
