/*
 * Sends each touch of the frame to the handlers subscribed for its phase. Subscribing and
 * unsubscribing put a new list in place of the old one, while raise holds on to the list it began
 * with, so handlers may change subscriptions during a call.
 */
#include "TouchScript.h"

#include "pollywick/input.h"
#include "pollywick/process_state.h"

TouchEvent TouchScript::OnTouchBegin;
TouchEvent TouchScript::OnTouchMove;
TouchEvent TouchScript::OnTouchEnd;

// Dead handlers are dropped here, or the static lists would keep those of past scenes.
void TouchEvent::operator+=(const OnClickEvent& h) {
  auto next = std::make_shared<std::vector<OnClickEvent>>();
  if (list_)
    for (const OnClickEvent& e : *list_)
      if (e.alive()) next->push_back(e);
  next->push_back(h);
  list_ = std::move(next);
}

// Searches from the back: A, B, A less A leaves A, B. Without a match the list stays as it is.
void TouchEvent::operator-=(const OnClickEvent& h) {
  if (!list_) return;
  for (size_t i = list_->size(); i-- > 0;) {
    if (!((*list_)[i] == h)) continue;
    auto next = std::make_shared<std::vector<OnClickEvent>>(*list_);
    next->erase(next->begin() + static_cast<long>(i));
    list_ = std::move(next);
    return;
  }
}

void TouchEvent::raise(TouchEventData& d) const {
  auto snapshot = list_;  // handlers may subscribe or unsubscribe meanwhile
  if (!snapshot) return;
  for (const OnClickEvent& h : *snapshot) h(d);
}

void TouchScript::update() {
  const pw::InputReader& in = pw::input();
  TouchEventData data;
  if (in.touchCount() < 1) return;
  const auto touches = in.touches();
  // The count is read anew on each pass but the touches were fetched once, so both bounds are
  // needed.
  for (int i = 0; i < in.touchCount() && i < static_cast<int>(touches.size()); ++i) {
    const pw::Touch& t = touches[static_cast<size_t>(i)];
    data.position = t.position;
    data.fingerId = t.fingerId;
    switch (t.phase) {
      case pw::TouchPhase::Began: OnTouchBegin.raise(data); break;
      case pw::TouchPhase::Moved: OnTouchMove.raise(data); break;
      case pw::TouchPhase::Stationary: break;
      case pw::TouchPhase::Ended:
      case pw::TouchPhase::Canceled: OnTouchEnd.raise(data); break;
    }
  }
}

static const bool registered = pw::ScriptClass<TouchScript>("TouchScript");
// The handler lists outlive scenes, as the games expect; a new run starts empty.
static const bool registeredState = pw::registerProcessState("TouchScript", [] {
  TouchScript::OnTouchBegin.clear();
  TouchScript::OnTouchMove.clear();
  TouchScript::OnTouchEnd.clear();
});
