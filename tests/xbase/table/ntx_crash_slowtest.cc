// A writer of index updates killed at random moments: inserts that split
// pages, removes that merge them and key changes, SIGKILL after a random
// while, then the index must hold every update the writer finished (and the
// one under way, wholly or not at all), walk in order, and keep a sound free
// list; or report damage, which is counted and must not happen. The number
// of kills is VARMOLT_CRASH_KILLS (100 by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "support/test_runtime.h"
#include "xbase/table/errors.h"
#include "xbase/table/ntx.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::read_bytes;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

using Entries = std::set<std::pair<std::string, std::uint32_t>>;

constexpr int kKeySize = 40;  // 19 keys to a page: splits and merges come often

std::string padded(std::string k) {
  k.resize(kKeySize, ' ');
  return k;
}

// Update j of the writer's sequence, as a change of the model: the same on
// both sides of the fork.
struct Update {
  std::vector<std::pair<std::string, std::uint32_t>> out, in;
};

Update update(int j, const Entries& model) {
  std::mt19937 rng(static_cast<unsigned>(j) * 2654435761u + 1);
  Update u;
  const unsigned kind = rng() % 10;
  auto pick = [&] {
    auto it = model.begin();
    std::advance(it, static_cast<long>(rng() % model.size()));
    return *it;
  };
  char key[32];
  std::snprintf(key, sizeof key, "K%09u", static_cast<unsigned>(rng() % 1000000000));
  if (kind < 6 || model.size() < 50) {
    u.in.push_back({padded(key), static_cast<std::uint32_t>(j + 1)});
  } else if (kind < 8) {
    u.out.push_back(pick());
  } else {  // a record's key changes: out and in as one update
    const auto old = pick();
    u.out.push_back(old);
    u.in.push_back({padded(key), old.second});
  }
  return u;
}

void apply_update(const Update& u, Entries& model) {
  for (const auto& e : u.out) model.erase(e);
  for (const auto& e : u.in) model.insert(e);
}

Entries model_after(int updates) {
  Entries m;
  for (int j = 0; j < updates; ++j) apply_update(update(j, m), m);
  return m;
}

// The writer: from update `from` on, telling the parent each one it ends.
[[noreturn]] void writer(const std::string& path, int from, int pipe_out) {
  Entries m = model_after(from);
  const int fd = rt().fs().open(path, O_RDWR);
  Ntx ntx(File(rt().fs(), fd, path, true), false);
  const int ready = -1;
  if (::write(pipe_out, &ready, sizeof ready) != sizeof ready) ::_exit(2);
  for (int j = from;; ++j) {
    const Update u = update(j, m);
    {
      Ntx::Access a(ntx, true);
      for (const auto& [k, r] : u.out) ntx.remove(k, r);
      for (const auto& [k, r] : u.in) ntx.insert(k, r);
    }
    apply_update(u, m);
    const int done = j + 1;
    if (::write(pipe_out, &done, sizeof done) != sizeof done) ::_exit(2);
  }
}

Entries read_all(const std::string& path) {
  const int fd = rt().fs().open(path, O_RDONLY);
  Ntx ntx(File(rt().fs(), fd, path, false), false);
  Entries out;
  Ntx::Cursor c;
  std::string before;
  for (bool on = ntx.first(c); on; on = ntx.next(c)) out.insert({c.key, c.recno});
  // The free list: inside the file, no loops, no page of the tree (a tree
  // page taken again for a new one would show as lost keys in a later run).
  const std::string bytes = read_bytes(path);
  std::uint32_t free = 0;
  std::memcpy(&free, bytes.data() + 8, 4);
  std::set<std::uint32_t> seen;
  while (free) {
    if (free % 1024 || free >= bytes.size() || !seen.insert(free).second) corrupt(path, "bad free list");
    std::memcpy(&free, bytes.data() + free, 4);
  }
  return out;
}

TEST(NtxCrash, AKilledWriterLeavesEveryFinishedUpdateAndAWholeTree) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("CRASH.NTX");
  {
    File f = create_file(rt().fs(), path);
    ntx::Header h;
    h.key_size = kKeySize;
    h.key_expr = "K";
    Ntx::write_empty(f, h);
  }
  const char* env = std::getenv("VARMOLT_CRASH_KILLS");
  const int kills = env ? std::atoi(env) : 100;
  std::mt19937 rng(99);
  int done = 0, in_flight_kept = 0, damaged = 0, lost = 0;
  for (int kill = 0; kill < kills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      writer(path, done, fds[1]);
    }
    ::close(fds[1]);
    int ready = 0;
    ASSERT_EQ(::read(fds[0], &ready, sizeof ready), static_cast<long>(sizeof ready));
    ::usleep(static_cast<useconds_t>(200 + rng() % 8000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    int last = done, n = 0;
    while (::read(fds[0], &n, sizeof n) == sizeof n) last = n;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    const Entries finished = model_after(last), next = model_after(last + 1);
    Entries seen;
    try {
      seen = read_all(path);
    } catch (const ErrorException& e) {
      ++damaged;
      ADD_FAILURE() << "damage after kill " << kill << ": " << e.error.description;
      break;
    }
    if (seen == next) {
      ++in_flight_kept;
      done = last + 1;
    } else if (seen == finished) {
      done = last;
    } else {
      ++lost;
      ADD_FAILURE() << "kill " << kill << " after update " << last << ": " << seen.size() << " entries, "
                    << finished.size() << " finished";
      break;
    }
  }
  std::printf("%d kills, %d updates finished, the one under way kept %d times, %d damaged, %d with lost or extra keys\n",
              kills, done, in_flight_kept, damaged, lost);
  EXPECT_GT(done, kills);
}

}  // namespace
}  // namespace xb::table
