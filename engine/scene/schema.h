// The scene format declared once: every table of keys a scene file may
// write, with what each holds and a line of documentation. The reader takes
// its keys, kinds and allowed values from here, and the README's reference is
// made from here (tools/scene_format), so the two cannot drift apart.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "pollywick/json_file.h"

namespace pw::schema {

struct Table {
  std::string_view name;  // the key it is written under, or what it is
  std::string_view doc;
  std::span<const KeyRule> keys;
};

extern const Table kSceneFile, kSharedFile, kObject, kImage, kText, kButton, kBinding, kCollider, kBody, kAudio,
    kAnimator, kAnimState, kLine, kParticles, kGrid, kPaint, kFocus, kScript;

// Every table, in the reference's order.
std::span<const Table* const> all();

// The reference in Markdown, as the README carries it between its markers.
std::string reference();

inline constexpr std::string_view kReferenceBegin = "<!-- scene-format: begin -->";
inline constexpr std::string_view kReferenceEnd = "<!-- scene-format: end -->";

}  // namespace pw::schema
