// The touch dispatcher: turns the frame's touches into begin, move and end
// events. Handler lists are static (they outlive scene loads) and copied on
// write, so a dispatch in progress keeps the list it started with.
#pragma once
#include <memory>
#include <vector>

#include "pollywick/math.h"
#include "pollywick/script.h"

// What every handler receives: the touch position in screen pixels and the
// finger id. Valid during the call only.
struct TouchEventData {
  pw::Vec2 position;
  int fingerId = 0;
};

// A handler: a method bound to its script. Equal when both are the same.
// The script is reached through its object's handle, so a handler whose
// object has gone is skipped instead of called.
class OnClickEvent {
 public:
  template <auto Method, class C> static OnClickEvent of(C* script) {
    return OnClickEvent(script, script->self(),
                        [](pw::Script* s, TouchEventData& d) { (static_cast<C*>(s)->*Method)(d); });
  }
  void operator()(TouchEventData& d) const {
    if (alive()) fn_(target_, d);
  }
  bool alive() const { return static_cast<bool>(object_); }
  bool operator==(const OnClickEvent& o) const { return target_ == o.target_ && fn_ == o.fn_; }

 private:
  using Fn = void (*)(pw::Script*, TouchEventData&);
  OnClickEvent(pw::Script* t, pw::ObjectRef o, Fn f) : target_(t), object_(o), fn_(f) {}
  pw::Script* target_;
  pw::ObjectRef object_;
  Fn fn_;
};

class TouchEvent {
 public:
  void operator+=(const OnClickEvent& h);  // appends; twice means called twice; drops the dead
  void operator-=(const OnClickEvent& h);  // removes the last equal entry
  void raise(TouchEventData& d) const;
  size_t size() const { return list_ ? list_->size() : 0; }
  void clear() { list_.reset(); }

 private:
  std::shared_ptr<const std::vector<OnClickEvent>> list_;
};

class TouchScript : public pw::Script {
 public:
  static TouchEvent OnTouchBegin;
  static TouchEvent OnTouchMove;
  static TouchEvent OnTouchEnd;
  void update() override;

  // A game's three handlers, on when its object is enabled and off when it is
  // disabled.
  template <class C> static void subscribe(C* s) {
    OnTouchBegin += OnClickEvent::of<&C::OnTouchBegin>(s);
    OnTouchMove += OnClickEvent::of<&C::OnTouchMove>(s);
    OnTouchEnd += OnClickEvent::of<&C::OnTouchEnd>(s);
  }
  template <class C> static void unsubscribe(C* s) {
    OnTouchBegin -= OnClickEvent::of<&C::OnTouchBegin>(s);
    OnTouchMove -= OnClickEvent::of<&C::OnTouchMove>(s);
    OnTouchEnd -= OnClickEvent::of<&C::OnTouchEnd>(s);
  }
};
