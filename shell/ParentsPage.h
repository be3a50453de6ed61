// Small scripts of the parents' page: labels in the chosen language, and the
// credits read from the shipped CREDITS.md.
#pragma once
#include <string>

#include "engine/script.h"

// Sets the label on its own object from the chosen language.
class LocalizedText : public pw::Script {
 public:
  std::string en, es, pt;
  void Start() override;
};

// Shows a readable summary of resources/CREDITS.md on its own label.
class CreditsText : public pw::Script {
 public:
  void Start() override;
  // Headings and prose lines, without tables and markup.
  static std::string summarise(const std::string& markdown);
};
