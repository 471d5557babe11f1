// The re-entry guard of the pop-up tools (the calculator, the calendar):
// a tool opens only when it is not running already. The guard holds the
// tool's running flag for its life; a call made while the tool runs is
// refused with the invalid-key signal and changes nothing.
#pragma once

namespace ui {

class ToolRun {
 public:
  explicit ToolRun(bool& running);
  ~ToolRun();
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;
  // The tool was running: this call is refused (the signal given).
  bool refused() const { return refused_; }

 private:
  bool& running_;
  bool refused_;
};

}  // namespace ui
