// Fetching update files and packages: local copies, the HTTP client and
// wget against a loopback server, and zip packages unpacked only when every
// entry stays inside the target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "framework/services/catalog.h"
#include "framework/services/paths.h"
#include "linux/update_fetch.h"
#include "linux/zip_writer_support.h"
#include "platform/unzip.h"
#include "platform/workstation.h"
#include "statements/shell/shell_fixture.h"
#include "support/scoped_env.h"
#include "xbase/net/loopback_server.h"

namespace updates {
namespace {

namespace fs = std::filesystem;
using testing::ZipMember;
using testing::make_zip;
using xb::net::testing::LoopbackServer;
using xb::net::testing::http_answer;

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string fetch_read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line uses it. Its directory must already exist.
void fetch_write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every file under a directory, as paths relative to it.
std::vector<std::string> files_under(const std::string& dir) {
  // Directories are listed too, so an empty result means that nothing was created below dir. A
  // missing directory gives the same empty result. Sorting removes the unspecified order of the
  // iterator.
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

// The members are initialised in the order declared: s must come first, since work is built from
// its directory and the tmp alias is looked up after it has started. The tests check tmp for
// leftovers.
struct FetchFixture : ::testing::Test {
  shell::testing::Started s;
  std::string tmp = services::H_ADDSL(services::alias_path("tmp"));
  std::string work = s.dir.path + "/work";
  FetchFixture() { fs::create_directories(work); }
};

TEST_F(FetchFixture, UnpacksAPackageIntoANewNestedDirectoryAndErasesTheZip) {
  const std::string zip = work + "/pack.zip";
  // The third value of a member is its Unix mode in octal; 040755 marks "d/" as a directory.
  fetch_write(zip, make_zip({{"d/", "", 040755}, {"d/a.txt", "alfa"}, {"b.txt", "beta"}}));
  // None of x, y and z exists yet, so the unpacking has to create the whole chain.
  const std::string target = work + "/x/y/z";
  const FetchResult r = UP_DOWNL_UPACK(zip, target, "u");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(fetch_read(target + "/d/a.txt"), "alfa");
  EXPECT_EQ(fetch_read(target + "/b.txt"), "beta");
  EXPECT_TRUE(files_under(tmp).empty());  // the downloaded zip is gone
  EXPECT_TRUE(fs::exists(zip));           // the source stays
}

// Each archive begins with a harmless ok.txt. Checking entries one at a time while extracting
// would leave that file behind, so an empty target shows that the whole list is examined first.
TEST_F(FetchFixture, RefusesHostileArchivesBeforeWritingAnything) {
  struct Case {
    const char* name;
    std::vector<ZipMember> members;
    // The entry name that the message must quote.
    std::string named;
  };
  const Case cases[] = {
      {"parent", {{"ok.txt", "1"}, {"../evil", "x"}}, "../evil"},
      {"parent inside", {{"ok.txt", "1"}, {"a/../../evil2", "x"}}, "a/../../evil2"},
      {"absolute", {{"ok.txt", "1"}, {work + "/abs_evil", "x"}}, work + "/abs_evil"},
      {"symlink", {{"ok.txt", "1"}, {"lnk", "/etc", 0120777}}, "lnk"},
      {"backslash", {{"ok.txt", "1"}, {"..\\evil3", "x"}}, "..\\evil3"},
  };
  for (const Case& c : cases) {
    const std::string zip = work + "/hostile.zip";
    fetch_write(zip, make_zip(c.members));
    const std::string target = work + "/target";
    const FetchResult r = UP_DOWNL_UPACK(zip, target, "u");
    EXPECT_FALSE(r.ok) << c.name;
    // rfind with position 0 tests for a prefix. The reason after the opening parenthesis is left
    // open.
    EXPECT_EQ(r.message.rfind("Eroare dezarhivare: " + c.named + " (", 0), 0u) << c.name << ": " << r.message;
    EXPECT_TRUE(files_under(target).empty()) << c.name;
    // Where the entries would land if followed: "../evil" and "a/../../evil2" both climb one level
    // from work/target into work. The directory above work is checked for evil2 as well.
    EXPECT_FALSE(fs::exists(work + "/evil") || fs::exists(work + "/evil2") || fs::exists(work + "/abs_evil") ||
                 fs::exists(s.dir.path + "/evil2"))
        << c.name;
    EXPECT_TRUE(files_under(tmp).empty()) << c.name;
  }
}

TEST_F(FetchFixture, RefusesTooManyOrTooLargeEntriesAndCorruptArchives) {
  const std::string zip = work + "/p.zip";
  fetch_write(zip, make_zip({{"a", "12345"}, {"b", "12345"}, {"c", "12345"}}));
  platform::UnzipLimits few;
  // The archive holds three entries of five bytes each, so a limit of 2 entries, and below a total
  // of 14 bytes against 15, are each missed by one.
  few.max_entries = 2;
  EXPECT_EQ(platform::safe_unzip(zip, work + "/t1", few).message, "Eroare dezarhivare: prea multe intrari in arhiva");
  platform::UnzipLimits small;
  small.max_total = 14;
  EXPECT_EQ(platform::safe_unzip(zip, work + "/t2", small).message,
            "Eroare dezarhivare: dimensiunea totala a arhivei depaseste limita");
  EXPECT_FALSE(fs::exists(work + "/t1") || fs::exists(work + "/t2"));
  // The same archive passes with the default limits, so the two refusals above come from the
  // limits and not from the file.
  EXPECT_TRUE(platform::safe_unzip(zip, work + "/t3").ok);

  const std::string bytes = make_zip({{"a", std::string(100, 'a')}});
  fetch_write(zip, bytes.substr(0, bytes.size() / 2));  // cut off: no central directory
  const FetchResult cut = X_UNPACK(zip, work + "/t4");
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.message.rfind("Eroare dezarhivare: ", 0), 0u);
  EXPECT_TRUE(files_under(work + "/t4").empty());
}

TEST_F(FetchFixture, MissingSourceMissingUnzipAndABadTarget) {
  // The file name has 84 characters and the message keeps the last 55 of the path: 51 times "n"
  // and ".zip".
  const std::string source = work + "/" + std::string(80, 'n') + ".zip";
  EXPECT_EQ(UP_DOWNL_UPACK(source, work + "/t", "u").message, "Fisier inexistent: " + source.substr(source.size() - 55));

  const std::string zip = work + "/p.zip";
  fetch_write(zip, make_zip({{"a", "1"}}));
  {
    // PATH holds only the work directory, which has no unzip in it. The old value returns at the
    // end of the block, before the plain copy below.
    const xb::testing::ScopedEnv path("PATH", work);
    const FetchResult r = UP_DOWNL_UPACK(zip, work + "/t", "u");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Programul unzip nu este accesibil");
  }
  EXPECT_TRUE(files_under(work + "/t").empty());
  EXPECT_TRUE(files_under(tmp).empty());
  // Without "u" the target is the file written.
  ASSERT_TRUE(UP_DOWNL_UPACK(zip, work + "/copy.zip", "").ok);
  EXPECT_EQ(fetch_read(work + "/copy.zip"), fetch_read(zip));
}

// The full program reads addresses with the HTTP client.
TEST_F(FetchFixture, HttpClientFetchesAndErasesWhatFails) {
  const std::string body(5000, 'u');
  // CUT.UPD announces 9000 bytes but sends 5000 and closes, so the client must notice the short
  // body despite the status 200.
  LoopbackServer server([&](const std::string& request) {
    if (request.find("GET /upd/GOOD.UPD ") != std::string::npos) return http_answer(200, "OK", body);
    if (request.find("GET /upd/CUT.UPD ") != std::string::npos)
      return "HTTP/1.1 200 OK\r\nContent-Length: 9000\r\nConnection: close\r\n\r\n" + body;
    return http_answer(404, "Not Found", "<html>nu exista</html>");
  });
  const std::string file = work + "/got.UPD";
  FetchResult r = fetch_source(server.url("/upd/GOOD.UPD"), file);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(fetch_read(file), body);
  r = fetch_source("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/upd/GOOD.UPD", file);
  EXPECT_TRUE(r.ok) << "the scheme in any case";
  for (const char* path : {"/upd/MISSING.UPD", "/upd/CUT.UPD"}) {
    // The file from the successful fetch is still there when the first failing one starts. A
    // failure must leave no file at all, neither the old one nor a partial one.
    r = fetch_source(server.url(path), file);
    EXPECT_FALSE(r.ok) << path;
    EXPECT_EQ(r.message, "Nu se poate descarca pachetul update !") << path;
    EXPECT_FALSE(fs::exists(file)) << path;
  }
  // Nothing listens on this port. A refused connection has its own message, different from that of
  // a failed download.
  r = fetch_source("http://127.0.0.1:" + std::to_string(LoopbackServer::closed_port()) + "/upd/X.UPD", file);
  EXPECT_EQ(r.message, "Nu exista conexiune la pagina de update !");
  EXPECT_FALSE(fs::exists(file));
}

// The utility edition runs wget with an argument vector.
TEST_F(FetchFixture, UtilityEditionRunsWget) {
  // Selects the wget branch of fetch_source. Its failure message differs from the HTTP client's.
  xb::rt().state<platform::Edition>().linux_utility = true;
  const std::string body = "continut";
  LoopbackServer server([&](const std::string& request) {
    if (request.find("GET /upd/GOOD.UPD ") != std::string::npos) return http_answer(200, "OK", body);
    return http_answer(404, "Not Found", "<html>nu exista</html>");
  });
  const std::string file = work + "/got.UPD";
  FetchResult r = fetch_source(server.url("/upd/GOOD.UPD"), file);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(fetch_read(file), body);
  r = fetch_source(server.url("/upd/MISSING.UPD"), file);
  EXPECT_EQ(r.message, "Eroare descarcare pachet update!");
  EXPECT_FALSE(fs::exists(file));

  // A fake wget records its arguments, one per line, and fails.
  const std::string bin = work + "/bin";
  fs::create_directories(bin);
  // The fifth argument is the output file after -O, so the script leaves a partial file there
  // before failing with 8. fetch_source has to erase it.
  fetch_write(bin + "/wget", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + work +
                                 "/wget.args\"\nprintf partial > \"$5\"\nexit 8\n");
  ::chmod((bin + "/wget").c_str(), 0755);
  // The address contains a space, a quote and a semicolon. If a shell parsed it, the touch would
  // create the file pwned.
  const std::string odd = "http://127.0.0.1:1/a b\";touch " + work + "/pwned;\"";
  {
    // bin comes first, so its wget is found before the system's.
    const xb::testing::ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    r = fetch_source(odd, file);
  }
  EXPECT_EQ(r.message, "Eroare descarcare pachet update!");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(work + "/pwned"));
  // The address fills a single line, so it arrived as one argument. The "--" before it ends the
  // options, and an address beginning with a dash could not be taken for one.
  EXPECT_EQ(fetch_read(work + "/wget.args"), "-q\n--tries=1\n--timeout=20\n-O\n" + file + "\n--\n" + odd + "\n");

  // The settings outlive this call, so the usual name is put back right after the fetch. A program
  // that cannot be started gives another message than one that runs and fails.
  fetch_settings().wget = work + "/no-such-wget";
  r = fetch_source(server.url("/upd/GOOD.UPD"), file);
  fetch_settings().wget = "wget";
  EXPECT_EQ(r.message, "Programul wget nu este accesibil");
}

}  // namespace
}  // namespace updates
