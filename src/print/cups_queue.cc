#include "print/cups_queue.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/ui/messages.h"
#include "platform/printers.h"
#include "platform/process.h"
#include "xbase/stdlib/codepage.h"

namespace print::detail {

bool queue_ready(const std::string& queue) {
  while (!platform::cups_queue_ready(queue)) {
    if (!ask_printer(true)) return false;
  }
  return true;
}

std::string queue_spool_name() {
  // Made here, at a name nobody can foresee, with O_EXCL (mkstemps) and
  // mode 0600: a file or link planted in the shared temporary directory is
  // never opened; the printer then writes into this file of our own.
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = (dir / "varmolt-XXXXXXXXXX.prq").string();
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (dir != "/tmp") dir = "/tmp";  // a temporary directory we cannot write to
  }
  return std::string();
}

std::vector<std::string> text_job_options(int cpi, int lpi, const PaperSize& paper) {
  std::vector<std::string> o;
  o.push_back(cpi == 17 ? std::string("cpi=16.67") : "cpi=" + std::to_string(cpi > 0 ? cpi : 10));
  o.push_back("lpi=" + std::to_string(lpi > 0 ? lpi : 6));
  if (paper.len != kContinuous && paper.len > 0 && paper.width > 0) {
    // Inches: the width at 10 characters, the length at 6 lines an inch.
    const bool landscape = paper.width * 6 > paper.len * 10;
    o.push_back(landscape ? "orientation-requested=4" : "orientation-requested=3");
  }
  for (const char* side : {"page-left=0", "page-right=0", "page-top=0", "page-bottom=0"}) o.push_back(side);
  o.push_back("wrap=false");
  return o;
}

void send_queue_job(const QueueJob& job, bool abandoned) {
  std::string data;
  {
    std::ifstream in(job.spool, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove(job.spool, ec);
  if (abandoned) return;
  platform::ProcessRun run;
  run.argv = {"lp", "-d", job.queue, "-t", job.title.empty() ? std::string("VARMOLT") : job.title};
  if (job.system == "DOS") {
    run.argv.push_back("-o");
    run.argv.push_back("raw");
  } else {
    data = xb::cp852_to_utf8(data);
    for (const std::string& option : job.options) {
      run.argv.push_back("-o");
      run.argv.push_back(option);
    }
  }
  run.env = {{"LC_ALL", "C"}};
  run.input = std::move(data);
  run.limit = std::chrono::milliseconds(30000);
  while (true) {
    const platform::ProcessResult r = platform::run_process(run);
    if (r.started && r.status == 0) return;
    if (ask_printer(true)) continue;
    ui::H_MESERR("Listare nereusita: lp -d " + job.queue + " (cod " + std::to_string(r.status) + ") !", 0);
    return;
  }
}

}  // namespace print::detail
