// Game time, owned by the engine: the window loop feeds it measured frame
// times, the headless runner fixed steps (engine/platform/engine_side.h).
// Scripts never read the wall clock.
#pragma once

namespace pw {

struct Time {
  double time = 0;  // scaled seconds since the app started
  double unscaledTime = 0;
  float deltaTime = 0;  // scaled duration of this frame
  float unscaledDeltaTime = 0;
  // The one field a script sets (a game slowed down, then put back): it stays
  // writable through the read-only view that gameTime() gives.
  mutable float timeScale = 1;
  float fixedDeltaTime = 1.f / 50.f;
  long frameCount = 0;
};

const Time& gameTime();

}  // namespace pw
