// Easing curves for tweens: linear, quadratic ease-out, cubic ease-in.
#pragma once

namespace pw {

enum class Ease { Linear, OutQuad, InCubic };
float ease(Ease e, float t);

}  // namespace pw
