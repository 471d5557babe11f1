#include "xbase/table/dbf.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/dbt.h"
#include "xbase/table/errors.h"

namespace xb::table {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

std::int64_t record_offset(const dbf::Header& h, std::uint32_t recno) {
  return static_cast<std::int64_t>(h.header_length) + static_cast<std::int64_t>(recno - 1) * h.record_length;
}

}  // namespace

Dbf::Dbf(File file, bool may_cache) : file_(std::move(file)), may_cache_(may_cache) {
  const std::int64_t size = file_.size();
  if (size == 0) corrupt(file_.path(), "empty file");
  // The header is at most 32 + 32 x fields + 2 bytes and its length is a
  // 16-bit number.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::int64_t>(size, 65536)));
  const std::size_t got = file_.read_at(bytes.data(), bytes.size(), 0);
  const std::string problem = dbf::parse_header(bytes.data(), got, size, header_);
  if (!problem.empty()) corrupt(file_.path(), problem);
}

bool Dbf::has_memo() const {
  return std::any_of(header_.fields.begin(), header_.fields.end(), [](const dbf::Field& f) { return f.type == 'M'; });
}

int Dbf::field_index(std::string_view name) const {
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    if (iequals(header_.fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::uint32_t Dbf::refresh_count() {
  std::uint8_t b[4];
  file_.read_exact(b, 4, 4);
  const std::uint32_t n = dbf::get32(b);
  if (n != header_.records) {
    const std::int64_t need = record_offset(header_, n + 1);
    if (need > file_.size()) corrupt(file_.path(), "record count past the end of the file");
    header_.records = n;
    block_count_ = 0;
  }
  return n;
}

void Dbf::load_block(std::uint32_t first, std::uint32_t count) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  block_.resize(rl * count);
  const std::size_t got = file_.read_at(block_.data(), rl * count, record_offset(header_, first));
  if (got < rl * count) corrupt(file_.path(), "file cut short");
  block_first_ = first;
  block_count_ = count;
}

void Dbf::read(std::uint32_t recno, char* out) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  if (may_cache_) {
    if (block_count_ && recno >= block_first_ && recno < block_first_ + block_count_) {
      std::memcpy(out, block_.data() + (recno - block_first_) * rl, rl);
      last_read_ = recno;
      return;
    }
    const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / rl));
    if (last_read_ && recno == last_read_ + 1) {
      load_block(recno, std::min(per_block, header_.records - recno + 1));
      std::memcpy(out, block_.data(), rl);
      last_read_ = recno;
      return;
    }
    if (last_read_ && recno + 1 == last_read_) {
      const std::uint32_t first = recno > per_block ? recno - per_block + 1 : 1;
      load_block(first, recno - first + 1);
      std::memcpy(out, block_.data() + (recno - first) * rl, rl);
      last_read_ = recno;
      return;
    }
  }
  last_read_ = recno;
  file_.read_exact(out, rl, record_offset(header_, recno));
}

void Dbf::write(std::uint32_t recno, const char* record) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  file_.write_at(record, rl, record_offset(header_, recno));
  if (block_count_ && recno >= block_first_ && recno < block_first_ + block_count_) {
    std::memcpy(block_.data() + (recno - block_first_) * rl, record, rl);
  }
}

std::uint32_t Dbf::append(const char* record) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  const std::uint32_t recno = header_.records + 1;
  std::vector<char> bytes(rl + 1);
  std::memcpy(bytes.data(), record, rl);
  bytes[rl] = static_cast<char>(dbf::kEndOfFile);
  file_.write_at(bytes.data(), bytes.size(), record_offset(header_, recno));
  header_.records = recno;
  write_header();
  return recno;
}

void Dbf::truncate_records(std::uint32_t count) {
  header_.records = count;
  block_count_ = 0;
  last_read_ = 0;
  const std::int64_t end = record_offset(header_, count + 1);
  const char eof = static_cast<char>(dbf::kEndOfFile);
  file_.truncate(end);
  file_.write_at(&eof, 1, end);
  write_header();
}

void Dbf::write_header() {
  std::uint8_t b[8];
  dbf::put_count_and_date(b, header_.version, rt().clock().today(), header_.records);
  file_.write_at(b, sizeof b, 0);
}

int open_file(FileSystem& fs, const std::string& path, bool writable) {
  return fs.open(path, writable ? O_RDWR : O_RDONLY);
}

bool create_table(const std::string& path, std::vector<dbf::Field> fields) {
  FileSystem& fs = rt().fs();
  const std::string problem = dbf::check_structure(fields);
  if (!problem.empty()) {
    Error e = table_error(ErrorCode::Create, sub::kCreate, path, "Create error: " + problem);
    e.os_code = 0;
    return raise_retry(std::move(e)) ? create_table(path, std::move(fields)) : false;
  }
  dbf::Header h;
  h.fields = std::move(fields);
  int y = 0, m = 0, d = 0;
  rt().clock().today().ymd(y, m, d);
  h.year = y, h.month = m, h.day = d;
  std::vector<std::uint8_t> bytes = dbf::build_header(h);
  bytes.push_back(dbf::kEndOfFile);
  for (;;) {
    const int fd = fs.open(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
      if (raise_retry(table_error(ErrorCode::Create, sub::kCreate, path, "Create error", -fd))) continue;
      return false;
    }
    File f(fs, fd, path, true);
    f.write_at(bytes.data(), bytes.size(), 0);
    break;
  }
  if (h.version == dbf::kVersionMemo) {
    const bool upper = base_name(path).find(".dbf") == std::string::npos;
    return create_memo_file(replace_extension(path, upper ? ".DBT" : ".dbt"));
  }
  return true;
}

}  // namespace xb::table
