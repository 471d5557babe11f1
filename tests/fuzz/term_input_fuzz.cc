// Terminal input bytes, arriving in pieces at varying times, through the
// decoder and the keyboard: never a crash, a hang or unbounded growth.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/test_runtime.h"
#include "xbase/term/input_decoder.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  xb::testing::TestRuntime t;
  xb::HeadlessTerminal& headless = xb::use_headless(25, 80);
  xb::InputDecoder decoder;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  double now = 0;
  while (!bytes.empty()) {
    // The first byte of each piece says how long it is and how much later it came.
    const auto head = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    const std::size_t n = std::min<std::size_t>(bytes.size(), (head & 15) + 1);
    now += (head >> 4) * 0.01;
    decoder.feed(bytes.substr(0, n), now);
    bytes.remove_prefix(n);
    while (auto e = decoder.next(now)) headless.script().event(*e);
  }
  while (auto e = decoder.next(now + 1)) headless.script().event(*e);
  xb::Keyboard& keyboard = xb::keyboard();
  while (keyboard.inkey(std::nullopt, xb::key::kMaskAll) != 0) {
  }
  return 0;
}
