// SettingGuard: changes one SET value (a member of rt().settings, or any
// other setting variable) for the lifetime of the guard and puts the value
// it had back when the guard ends, on every way out.
//
//   xb::SettingGuard exact(xb::rt().settings.exact, true);
//
// The setting must outlive the guard. Not copyable.
#pragma once

#include <utility>

namespace xb {

template <class T>
class SettingGuard {
 public:
  SettingGuard(T& setting, T value) : setting_(setting), saved_(setting) { setting_ = std::move(value); }
  ~SettingGuard() { setting_ = std::move(saved_); }
  SettingGuard(const SettingGuard&) = delete;
  SettingGuard& operator=(const SettingGuard&) = delete;

  const T& saved() const { return saved_; }

 private:
  T& setting_;
  T saved_;
};

}  // namespace xb
