/*
 * Claims a tool's running flag on construction and releases it on destruction.
 */
#include "framework/ui/tool_run.h"

#include "framework/ui/messages.h"

namespace ui {

ToolRun::ToolRun(bool& running) : running_(running), refused_(running) {
  if (refused_) {
    H_BEEPKEY(false);
  } else {
    running_ = true;
  }
}

ToolRun::~ToolRun() {
  // A refused guard leaves the flag set, as the outer run still holds it.
  if (!refused_) running_ = false;
}

}  // namespace ui
