// Fixtures for the table tests: a scratch directory, structures, key blocks
// written in C++ (so the byte-level layers are tested apart from the
// expression compiler), file bytes and running the independent readers.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace xb::testing {

// A fresh directory under /tmp, removed with everything in it at the end.
struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/varmolt-table-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Runs `body` and gives the error it raised (gen_code None when none).
template <class Body>
Error error_of_call(Body&& body) {
  try {
    body();
  } catch (const ErrorException& e) {
    return e.error;
  }
  return Error{};
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command and gives its standard output.
inline std::string run_command(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// A key block over fields of the current area: character fields joined.
inline BlockPtr field_key(std::vector<std::string> names) {
  return make_block([names](std::span<const Value>) {
    table::WorkArea& a = table::current_table();
    if (names.size() == 1) return a.get(a.field_index(names[0]));
    std::string k;
    for (const std::string& n : names) k += a.get(a.field_index(n)).str();
    return Value(k);
  });
}

// Makes a table of the given structure and opens it in a new area under
// `alias` for `fill` to write; then closes it and selects the area that was
// current before.
template <class Fill>
void build_table(const std::string& path, const std::vector<dbf::Field>& fields, const std::string& alias,
                 Fill&& fill) {
  table::WorkAreas& w = table::work_areas();
  const int was = w.current_number();
  ASSERT_TRUE(table::create_table(path, fields));
  table::UseSpec spec;
  spec.path = path;
  spec.alias = alias;
  spec.new_area = true;
  ASSERT_TRUE(w.use(spec));
  table::WorkArea& a = *w.current();
  fill(a);
  w.close(a.number());
  w.select(was);
}

// Opens a table in a new area (the block gives NETERR on failure).
inline bool use(const std::string& path, const std::string& alias = {}, bool shared = false, bool readonly = false,
                std::vector<std::string> indexes = {}) {
  table::UseSpec s;
  s.path = path;
  s.alias = alias;
  s.mode.shared = shared;
  s.mode.readonly = readonly;
  s.indexes = std::move(indexes);
  s.new_area = true;
  return table::work_areas().use(s);
}

inline Value field(const std::string& name) {
  table::WorkArea& a = table::current_table();
  return a.get(a.field_index(name));
}

inline void set_field(const std::string& name, const Value& v) {
  table::WorkArea& a = table::current_table();
  a.put(a.field_index(name), v);
}

// Another process with a runtime of its own, driven step by step: it says
// one character when a step is done and waits for one before the next.
class Station {
 public:
  struct Channel {
    int in, out;
    void say(char c) const { (void)!::write(out, &c, 1); }
    char hear() const {
      char c = 0;
      return ::read(in, &c, 1) == 1 ? c : '\0';
    }
  };

  explicit Station(const std::function<void(const Channel&)>& body) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      int status = 0;
      try {
        Runtime runtime;
        RuntimeScope scope(runtime);
        body(Channel{down[0], up[1]});
      } catch (const ErrorException& e) {
        std::fprintf(stderr, "station %d: %s\n", static_cast<int>(::getpid()), e.error.summary().c_str());
        status = 2;
      }
      ::_exit(status);
    }
    ::close(down[0]);
    ::close(up[1]);
    channel_ = Channel{up[0], down[1]};
  }
  ~Station() { finish(); }

  char hear() const { return channel_.hear(); }
  void say(char c) const { channel_.say(c); }
  int finish() {
    if (pid_ <= 0) return status_;
    ::close(channel_.out);
    ::close(channel_.in);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 99;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  Channel channel_{-1, -1};
  int status_ = 0;
};

// The machine's file system, counting what the reads of tables and indexes
// cost: index header looks (the 12 bytes at 0 read alone), index pages,
// table reads and lock calls of every file; apart, every read of an index's
// header (the whole first page at its open too) and the lock calls on
// indexes.
class ReadCountingFs final : public PosixFileSystem {
 public:
  struct Counts {
    int index_headers = 0;
    int index_pages = 0;
    int table_reads = 0;
    int locks = 0;
    int index_header_reads = 0;
    int index_locks = 0;
  };
  Counts counts;

  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0) kinds_[fd] = kind_of(path);
    return fd;
  }
  int close(int fd) override {
    kinds_.erase(fd);
    return PosixFileSystem::close(fd);
  }
  long pread(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    const auto it = kinds_.find(fd);
    const char kind = it == kinds_.end() ? '?' : it->second;
    if (kind == 'N' && offset == 0) ++counts.index_header_reads;
    if (kind == 'N' && offset == 0 && n == 12) ++counts.index_headers;
    else if (kind == 'N') ++counts.index_pages;
    else if (kind == 'D') ++counts.table_reads;
    return PosixFileSystem::pread(fd, buf, n, offset);
  }
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override {
    ++counts.locks;
    const auto it = kinds_.find(fd);
    if (it != kinds_.end() && it->second == 'N') ++counts.index_locks;
    return PosixFileSystem::lock(fd, cmd, type, start, len);
  }

 private:
  static char kind_of(const std::string& path) {
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".NTX" ? 'N' : ext == ".DBF" ? 'D' : '?';
  }
  std::map<int, char> kinds_;
};

// Writes `text` over a field of a record in the file itself (field "": the
// deletion flag), behind the back of every open and index: a table changed
// by a program that does not keep its indexes. Opens that cache records
// must drop their cache (Dbf::drop_cache) to see it.
inline void write_behind(const std::string& dbf, std::uint32_t recno, const std::string& field, const std::string& text) {
  std::string b = read_bytes(dbf);
  auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8); };
  std::size_t offset = 0, length = 1;
  if (!field.empty()) {
    offset = 1;
    for (std::size_t at = 32; at + 32 <= b.size() && b[at] != '\x0D'; at += 32) {
      length = static_cast<unsigned char>(b[at + 16]);
      if (std::string(b.data() + at, ::strnlen(b.data() + at, 11)) == field) break;
      offset += length;
    }
  }
  std::string value = text;
  value.resize(length, ' ');
  b.replace(u16(8) + (recno - 1) * u16(10) + offset, value.size(), value);
  write_bytes(dbf, b);
}

}  // namespace xb::testing
