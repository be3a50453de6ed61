// A game controller plays the focus: SDL's virtual controller stands in for
// a real one, so its events take the same road as a device's, through SDL's
// game controller mapping to the focus.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

struct VirtualPad {
  int device = -1;
  SDL_Joystick* joystick = nullptr;
  VirtualPad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    d.name = "Pollywick test pad";
    device = SDL_JoystickAttachVirtualEx(&d);
    if (device >= 0) joystick = SDL_JoystickOpen(device);
  }
  ~VirtualPad() {
    if (joystick) SDL_JoystickClose(joystick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
  }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
};

struct ControllerTest : ::testing::Test {
  Harness h{"TestFocus"};
  pw::Controls controls;
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    h.frame();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
  // What the window loop does with each event, then a frame.
  void frame() {
    SDL_GameControllerUpdate();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) controls.handle(ev);
    h.frame();
  }
  std::string at() {
    std::string p = h.focus();
    return p.substr(p.rfind('/') + 1);
  }
};

TEST_F(ControllerTest, TheDpadAndStickMoveTheFocusAndTheFaceButtonsPressAndGoBack) {
  VirtualPad pad;
  ASSERT_TRUE(pad.joystick) << SDL_GetError();
  frame();
  ASSERT_TRUE(controls.hasController()) << "SDL made no game controller of the virtual one";
  ASSERT_EQ(at(), "B1");

  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  frame();
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  frame();
  EXPECT_EQ(at(), "B2");

  // The stick pushed past half way moves once, however long it is held.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // up: SDL's y grows downwards
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(at(), "A2");
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  frame();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  frame();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  frame();
  EXPECT_EQ(at(), "A3");

  // South presses as a finger would: the button is clicked on its release.
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_FALSE(h.object("Canvas/Grid/A3")->button->onClick.empty());
  EXPECT_TRUE(h.object("Canvas/Grid/A3")->button->pressed);
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  frame();
  frame();
  EXPECT_FALSE(h.object("Canvas/Grid/A3")->button->pressed);

  // The shoulders step in order; east is the way back.
  pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  frame();
  pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  frame();
  EXPECT_EQ(at(), "B1");
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  frame();
  EXPECT_TRUE(h.object("Canvas/Back")->button->pressed);
  pad.button(SDL_CONTROLLER_BUTTON_B, false);
  frame();
  frame();

  // A controller that goes leaves nothing held.
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  frame();
  EXPECT_TRUE(pw::inputDevice().navHeld(pw::Nav::Left));
  SDL_JoystickClose(pad.joystick);
  pad.joystick = nullptr;
  SDL_JoystickDetachVirtual(pad.device);
  pad.device = -1;
  frame();
  EXPECT_FALSE(controls.hasController());
  EXPECT_FALSE(pw::inputDevice().navHeld(pw::Nav::Left));
}

// A whole game with the virtual controller alone: the d-pad picks the memory
// game in the menu, south starts it, the shoulder buttons find each card and
// south turns it over, until the win layer's continue.
TEST(ControllerPlay, TheMemoryGameFromTheMenuToTheWin) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  {
    Harness h("MainMenu");
    pw::Controls controls;
    VirtualPad pad;
    ASSERT_TRUE(pad.joystick) << SDL_GetError();
    auto frame = [&] {
      SDL_GameControllerUpdate();
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) controls.handle(ev);
      h.frame();
    };
    auto press = [&](SDL_GameControllerButton b) {
      pad.button(b, true);
      frame();
      pad.button(b, false);
      frame();
    };
    auto shoulderTo = [&](const std::string& path) {
      for (int i = 0; i < 40 && h.focus() != path; ++i) press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
      return h.focus() == path;
    };
    frame();
    ASSERT_TRUE(controls.hasController());
    ASSERT_EQ(h.focus(), "Canvas/Games/Game1");
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(h.focus(), "Canvas/Games/Game3");
    press(SDL_CONTROLLER_BUTTON_A);
    frame();
    ASSERT_EQ(h.engine().sceneName(), "Game3_Memory");
    frame();
    ASSERT_TRUE(shoulderTo("Canvas/InitLayer/Size1"));
    press(SDL_CONTROLLER_BUTTON_A);
    h.advance(0.5);
    auto picture = [&](int k) {
      return h.object("Canvas/Board/" + std::to_string(k) + "/Interior/Imatge")->image->picture;
    };
    std::set<int> done;
    for (int k = 0; k < 8; ++k) {
      if (done.count(k)) continue;
      int other = -1;
      for (int j = k + 1; j < 8 && other < 0; ++j)
        if (!done.count(j) && picture(j) == picture(k)) other = j;
      ASSERT_GE(other, 0);
      done.insert({k, other});
      for (int card : {k, other}) {
        ASSERT_TRUE(shoulderTo("Canvas/Board/" + std::to_string(card) + "/Tapa"));
        press(SDL_CONTROLLER_BUTTON_A);
      }
      h.advance(1.1);
    }
    EXPECT_TRUE(h.object("Canvas/WinLayer")->activeInHierarchy());
    h.advance(5.2);
    EXPECT_EQ(h.focus(), "Canvas/WinLayer/Menu/Continue");
    press(SDL_CONTROLLER_BUTTON_B);  // east: the way back, the layer's exit
    frame();
    EXPECT_EQ(h.engine().sceneName(), "MainMenu");
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(Keyboard, KeysAreTakenOnceAPressAndOthersAreLeft) {
  Harness h("TestFocus");
  pw::Controls controls;
  h.frame();
  auto key = [&](SDL_Keycode k, bool down, bool repeat = false, Uint16 mod = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.keysym.sym = k;
    ev.key.keysym.mod = mod;
    ev.key.repeat = repeat ? 1 : 0;
    return controls.handle(ev);
  };
  EXPECT_TRUE(key(SDLK_RIGHT, true));
  EXPECT_TRUE(key(SDLK_RIGHT, true, /*repeat=*/true));  // a held key repeating moves it no further
  h.frame();
  EXPECT_TRUE(key(SDLK_RIGHT, false));
  h.frame();
  EXPECT_EQ(h.focus(), "Canvas/Grid/B2");
  key(SDLK_TAB, true, false, KMOD_LSHIFT);
  h.frame();
  key(SDLK_TAB, false, false, KMOD_LSHIFT);
  h.frame();
  EXPECT_EQ(h.focus(), "Canvas/Grid/B1");
  EXPECT_FALSE(key(SDLK_a, true));
  EXPECT_FALSE(key(SDLK_F11, true));
}

}  // namespace
