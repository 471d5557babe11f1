// A private CUPS scheduler on 127.0.0.1 for tests: cupsd with every file
// under a temporary directory, raw queues whose "capture" backend appends
// each job to out/<queue>.prn (and its options line to
// out/<queue>.prn.options), and CUPS_SERVER pointing at it while the
// object lives. `reason` says why it could not start (the test then skips).
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "list_fixture.h"
#include "platform/process.h"

namespace print::testing {

class CupsScheduler {
 public:
  CupsScheduler() {
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/daemon/cups-exec")) {
      reason = "cupsd missing (package cups-daemon)";
      return;
    }
    char tmpl[] = "/tmp/varmolt-cups-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      reason = "no temporary directory";
      return;
    }
    dir = tmpl;
    ::chmod(dir.c_str(), 0755);
    for (const char* d : {"spool", "cache", "state", "tmp", "log", "ppd", "ssl", "out", "bin/backend", "bin/daemon"})
      fs::create_directories(dir + "/" + d);
    for (const char* d : {"spool", "tmp", "out", "cache", "state", "log"}) ::chmod((dir + "/" + d).c_str(), 0777);
    port = unused_port();
    write(dir + "/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port) +
                                   "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                   "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                   "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n");
    std::string files = "ServerRoot " + dir + "\nServerBin " + dir + "/bin\nRequestRoot " + dir +
                        "/spool\nCacheDir " + dir + "/cache\nStateDir " + dir + "/state\nTempDir " + dir +
                        "/tmp\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir +
                        "/log/access_log\nPageLog " + dir + "/log/page_log\nServerKeychain " + dir + "/ssl\n";
    if (::geteuid() == 0) files += "User lp\nGroup lp\n";
    write(dir + "/cups-files.conf", files);
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", dir + "/bin/daemon/cups-exec");
    // The system's filters (text to PDF for add_pdf_queue): cupsd reads
    // which conversions it can make when it starts.
    if (fs::exists("/usr/lib/cups/filter")) fs::create_directory_symlink("/usr/lib/cups/filter", dir + "/bin/filter");
    write(dir + "/bin/backend/capture",
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
          "out=${DEVICE_URI#capture:}\n"
          "printf '%s\\n' \"$5\" >> \"$out.options\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n"
          "exit 0\n");
    ::chmod((dir + "/bin/backend/capture").c_str(), 0755);
    const std::string conf = dir + "/cupsd.conf";
    const std::string files_conf = dir + "/cups-files.conf";
    pid = ::fork();
    if (pid == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files_conf.c_str(), nullptr);
      ::_exit(127);
    }
    server = "127.0.0.1:" + std::to_string(port);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (run({"lpstat", "-r"}).out.find("scheduler is running") == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    reason = "cupsd did not start";
  }

  ~CupsScheduler() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    ::unsetenv("CUPS_SERVER");
    if (!dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }

  static platform::ProcessResult run(std::vector<std::string> argv) {
    platform::ProcessRun r;
    r.argv = std::move(argv);
    r.env = {{"LC_ALL", "C"}};
    return platform::run_process(r);
  }

  // A raw queue capturing to out/<name>.prn.
  bool add_queue(const std::string& name) {
    return run({"lpadmin", "-p", name, "-E", "-v", "capture:" + dir + "/out/" + name + ".prn"}).status == 0;
  }

  // A queue that turns text into PDF with the text filter of cups-filters
  // (texttopdf) and captures the PDF to out/<name>.prn; "" or why not.
  std::string add_pdf_queue(const std::string& name) {
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/lib/cups/filter/texttopdf") || !fs::exists("/usr/lib/cups/filter/pdftopdf")) {
      return "no text-to-PDF filter (package cups-filters)";
    }
    const std::string ppd = dir + "/" + name + "-driver.ppd";  // cupsd keeps its copy in ppd/
    write(ppd,
          "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
          "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEXTPDF.PPD\"\n*Manufacturer: \"Generic\"\n"
          "*Product: \"(PDF)\"\n*ModelName: \"Generic PDF\"\n*ShortNickName: \"Generic PDF\"\n"
          "*NickName: \"Generic PDF\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
          "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
          "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
          "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
          "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
          "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
          "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
          "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
          "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
          "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");
    const auto r = run({"lpadmin", "-p", name, "-E", "-v", "capture:" + dir + "/out/" + name + ".prn", "-P", ppd});
    return r.status == 0 ? std::string() : "lpadmin refused the PDF queue: " + r.err;
  }

  // What the queue received, once at least `min` bytes arrived (or the deadline passed).
  std::string captured(const std::string& name, std::size_t min = 1) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string out;
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(dir + "/out/" + name + ".prn", std::ios::binary);
      out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (out.size() >= min) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return out;
  }

  // The options lines of the queue's jobs (empty when none arrived).
  std::string options(const std::string& name) const {
    std::ifstream in(dir + "/out/" + name + ".prn.options", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string reason;
  std::string dir;
  std::string server;
  int port = 0;
  pid_t pid = -1;

 private:
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

}  // namespace print::testing
