// A label in the chosen language: a text of the app's table by name, or the
// three given in the scene.
#pragma once
#include <string>

#include "pollywick/script.h"

// Sets the label on its own object from the chosen language: a text of the
// app's table by name ("phrase"), or the three given here.
class LocalizedText : public pw::Script {
 public:
  std::string phrase;
  std::string en, es, pt;
  void start() override;
};
