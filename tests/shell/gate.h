// Passing the grown-ups' gate as a parent would: reading the two numbers it
// asks for and touching their keys.
#pragma once
#include <string>

#include "pollywick/object.h"
#include "shell/AdultGate.h"
#include "tests/harness.h"

inline const std::string kGate = "Canvas/AdultGate";

inline bool gateShown(Harness& h) { return h.object(kGate + "/Overlay")->activeInHierarchy(); }

inline AdultGate& gate(Harness& h) { return *h.object(kGate)->script<AdultGate>(); }

inline void touchKey(Harness& h, int digit) { h.tap(kGate + "/Overlay/Panel/Keys/" + std::to_string(digit)); }

// The two right keys, in order.
inline void answerGate(Harness& h) {
  const int second = gate(h).second;
  touchKey(h, gate(h).first);
  touchKey(h, second);
}
