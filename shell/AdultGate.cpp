/*
 * Asks for two numbers in words before a link opens or a named method runs, and shuts for longer
 * and longer after repeated wrong answers. openLink and askThen store what is to be done and call
 * ask; press compares each digit and leads to pass, a new question or close. Only pass carries out
 * the stored action. The shut time is shared by the whole process, so ask tests it at each opening
 * and may show the wait text instead. awake must have run before current can find the gate.
 */
#include "AdultGate.h"

#include <algorithm>

#include "Language.h"
#include "Links.h"
#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/process_state.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

namespace {
// The scene's gate; it resolves to nothing once its scene has gone.
pw::ObjectRef& sceneGate() {
  static pw::ObjectRef gate;
  return gate;
}

// Across the scenes of a run: leaving for another scene does not reopen it.
double gShutUntil = 0;  // on the unscaled clock
// Shuts since the last right answer; sets how long the next one lasts.
int gShutTimes = 0;
const bool registeredState = pw::registerProcessState("AdultGate", [] {
  gShutUntil = 0;
  gShutTimes = 0;
});

const Phrase kNumbers[] = {{"one", "uno", "um"},         {"two", "dos", "dois"},     {"three", "tres", "três"},
                           {"four", "cuatro", "quatro"}, {"five", "cinco", "cinco"}, {"six", "seis", "seis"},
                           {"seven", "siete", "sete"},   {"eight", "ocho", "oito"},  {"nine", "nueve", "nove"}};
}  // namespace

void AdultGate::awake() {
  sceneGate() = self();
  close();
}

// Open on the wait text: once the wait is over it asks, without a parent
// having to close it and come back.
void AdultGate::update() {
  if (!waiting_ || shutFor() > 0) return;
  waiting_ = false;
  if (pw::SceneObject* o = gameObject().findChild("Overlay"); o && o->activeSelf()) ask();
}

AdultGate* AdultGate::current() { return sceneGate() ? sceneGate()->script<AdultGate>() : nullptr; }

std::string AdultGate::questionFor(int a, int b) {
  // Number 1 is entry 0; the modulo keeps the index within the nine words for n from 1 up.
  auto word = [](int n) { return std::string(Language::pick(kNumbers[(n - 1) % 9])); };
  std::string q = Language::pick(Texts::kGateQuestion);
  for (auto [mark, n] : {std::pair{"%1", a}, std::pair{"%2", b}})
    if (size_t at = q.find(mark); at != std::string::npos) q.replace(at, 2, word(n));
  return q;
}

bool AdultGate::openLink(const std::string& link) {
  // A classroom kiosk opens no link at all: nothing to ask.
  if (pw::platform().kiosk()) {
    pw::log().debug("kiosk: no link opens: " + link);
    return false;
  }
  AdultGate* gate = current();
  if (!gate) {
    pw::log().warn("no grown-ups' gate in this scene: " + link + " stays closed");
    return false;
  }
  gate->link_ = link;
  gate->target_ = {};
  gate->method_.clear();
  gate->wrong = 0;
  gate->ask();
  // True says that the gate is open, with a question or the wait text, not that the link was
  // opened.
  return true;
}

bool AdultGate::askThen(pw::ObjectRef target, const std::string& method) {
  AdultGate* gate = current();
  if (!gate) {
    pw::log().warn("no grown-ups' gate in this scene: " + method + " is not done");
    return false;
  }
  // pass looks at link_ first, so a link left from an earlier question would open in place of the
  // method.
  gate->link_.clear();
  gate->target_ = target;
  gate->method_ = method;
  gate->wrong = 0;
  gate->ask();
  return true;
}

double AdultGate::shutFor() { return std::max(0.0, gShutUntil - pw::gameTime().unscaledTime); }

void AdultGate::ask() {
  if (shutFor() > 0) {
    // Shut: no numbers to find, only the way to close it.
    first = second = entered = 0;
    waiting_ = true;
    if (question) question->text = Language::pick(Texts::kGateWait);
    if (pw::SceneObject* o = gameObject().findChild("Overlay")) o->setActive(true);
    return;
  }
  first = pw::rng().range(1, 10);
  // Drawn again until it differs, so the two numbers are never the same.
  do second = pw::rng().range(1, 10);
  while (second == first);
  entered = 0;
  if (question) question->text = questionFor(first, second);
  if (pw::SceneObject* o = gameObject().findChild("Overlay")) o->setActive(true);
}

void AdultGate::press(int digit) {
  pw::SceneObject* o = gameObject().findChild("Overlay");
  // first is 0 while the wait text shows, so digits do nothing then.
  if (!o || !o->activeSelf() || first == 0) return;
  // For three and eight, 3 then 8 passes; 3 then 5 is a wrong try, and ask begins again with
  // entered at 0.
  if (digit == (entered == 0 ? first : second)) {
    if (++entered == 2) pass();
    return;
  }
  // A wrong number asks anew; the third closes the gate.
  if (++wrong >= kTries) {
    // The doubling gives 30, 60, 120, 240 and then 480 seconds for each further shut. The shift
    // stops at 8 so that a growing count cannot overflow the int; 30 * 256 is far above the limit
    // by then.
    gShutUntil =
        pw::gameTime().unscaledTime + std::min(kLongestShutSeconds, kShutSeconds * (1 << std::min(gShutTimes, 8)));
    ++gShutTimes;
    close();
  } else
    ask();
}

void AdultGate::close() {
  entered = 0;
  waiting_ = false;
  if (pw::SceneObject* o = gameObject().findChild("Overlay")) o->setActive(false);
}

void AdultGate::pass() {
  gShutTimes = 0;
  // Closes before the action runs, so that a method which opens the gate again does not have its
  // question hidden.
  close();
  if (!link_.empty()) {
    openStoreLink(link_);
    return;
  }
  if (!target_) return;
  // The first script that has registered the name gets the call. If none has, nothing happens and
  // no message is logged.
  for (auto& s : target_->scripts())
    if (s->type().methods.count(method_)) {
      s->callMethod(method_);
      return;
    }
}

static const bool registered = pw::ScriptClass<AdultGate>("AdultGate")
                                   .field("question", &AdultGate::question)
                                   .runtimeField("first", &AdultGate::first)
                                   .runtimeField("second", &AdultGate::second)
                                   .runtimeField("entered", &AdultGate::entered)
                                   .runtimeField("wrong", &AdultGate::wrong)
                                   .method("press", &AdultGate::press)
                                   .method("close", &AdultGate::close);
