// Game time, owned by the engine: the window loop feeds it measured frame
// times, the headless runner fixed steps. Scripts never read the wall clock.
#pragma once

namespace pw {

struct Time {
  double time = 0;  // scaled seconds since the app started
  double unscaledTime = 0;
  float deltaTime = 0;  // scaled duration of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 1.f / 50.f;
  long frameCount = 0;
};

Time& gameTime();

}  // namespace pw
