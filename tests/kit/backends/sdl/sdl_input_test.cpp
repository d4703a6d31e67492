// The window's input, fed synthetic SDL events: taps between two frames,
// holds, gamepads (buttons, stick with its dead zone, shoulders as wheel
// notches, unplugging), and the window's own keys.
#include <gtest/gtest.h>

#include "kit/backends/sdl/sdl_input.h"

namespace {

SDL_Event Key(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Button(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = Uint8(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event Axis(SDL_JoystickID pad, SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = Sint16(value);
    return e;
}

SDL_Event FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

SDL_Event Removed(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

constexpr int kGameKeys[] = {KEY_BACK, KEY_W,     KEY_E,        KEY_R,  KEY_RETURN, KEY_LCONTROL,
                             KEY_G,    KEY_B,     KEY_M,        KEY_SPACE, KEY_RCONTROL, KEY_UP,
                             KEY_LEFT, KEY_RIGHT, KEY_DOWN,     KEY_ESCAPE};

// Which of the game's keys are down, as one text ("UP RETURN").
std::string Down(const SdlInput& in) {
    std::string s;
    for (int code : kGameKeys)
        if (in.keyDown(code)) s += (s.empty() ? "" : " ") + std::to_string(code);
    return s;
}

}  // namespace

TEST(WindowInput, ATapBetweenTwoFramesIsHeldInTheNextFrameOnce) {
    SdlInput in;
    in.beginFrame();
    in.handle(Key(SDL_SCANCODE_RETURN, true));
    in.handle(Key(SDL_SCANCODE_RETURN, false));
    EXPECT_TRUE(in.keyDown(KEY_RETURN));  // the frame after the tap
    EXPECT_TRUE(in.keyDown(KEY_RETURN));  // read twice in that frame: still down
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(KEY_RETURN));  // once only
    // Two taps between the same two frames still make one held frame.
    in.handle(Key(SDL_SCANCODE_UP, true));
    in.handle(Key(SDL_SCANCODE_UP, false));
    in.handle(Key(SDL_SCANCODE_UP, true));
    in.handle(Key(SDL_SCANCODE_UP, false));
    EXPECT_EQ(Down(in), std::to_string(KEY_UP));
    in.beginFrame();
    EXPECT_EQ(Down(in), "");
}

TEST(WindowInput, AHoldIsDownEveryFrameUntilItsRelease) {
    SdlInput in;
    in.handle(Key(SDL_SCANCODE_LEFT, true));
    for (int frame = 0; frame < 5; ++frame) {
        in.beginFrame();
        EXPECT_TRUE(in.keyDown(KEY_LEFT)) << frame;
    }
    in.handle(Key(SDL_SCANCODE_LEFT, false));
    EXPECT_FALSE(in.keyDown(KEY_LEFT));  // let go after being seen: up at once
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(KEY_LEFT));
}

TEST(WindowInput, KeysHeldAtAResumeStayUpUntilLetGo) {
    SdlInput in;
    in.handle(Key(SDL_SCANCODE_RETURN, true));
    in.ignoreHeldKeys();
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(KEY_RETURN));
    in.handle(Key(SDL_SCANCODE_RETURN, false));
    in.handle(Key(SDL_SCANCODE_RETURN, true));
    EXPECT_TRUE(in.keyDown(KEY_RETURN));
}

// Keys let go in another window never send their release here: losing the
// focus lets go of everything, and the keys work again when pressed anew.
TEST(WindowInput, KeysHeldWhenTheWindowLosesTheFocusAreLetGo) {
    SdlInput in;
    in.handle(Key(SDL_SCANCODE_LEFT, true));
    in.handle(Button(7, SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    in.beginFrame();
    ASSERT_TRUE(in.keyDown(KEY_LEFT));
    in.handle(FocusLost());
    in.beginFrame();
    EXPECT_EQ(Down(in), "");
    in.handle(Key(SDL_SCANCODE_LEFT, false));  // a release from before, arriving late
    in.handle(Key(SDL_SCANCODE_LEFT, true));
    in.beginFrame();
    EXPECT_TRUE(in.keyDown(KEY_LEFT));
}

TEST(WindowInput, FullscreenKeysAreTheWindowsNotTheGames) {
    SdlInput in;
    in.handle(Key(SDL_SCANCODE_F11, true));
    EXPECT_TRUE(in.takeFullscreenToggle());
    EXPECT_FALSE(in.takeFullscreenToggle());
    in.handle(Key(SDL_SCANCODE_RETURN, true, KMOD_LALT));
    EXPECT_TRUE(in.takeFullscreenToggle());
    EXPECT_FALSE(in.keyDown(KEY_RETURN));
    in.handle(Key(SDL_SCANCODE_ESCAPE, true));
    EXPECT_TRUE(in.keyDown(KEY_ESCAPE));
}

TEST(WindowInput, GamepadButtonsAreTheGamesKeys) {
    struct Case {
        SDL_GameControllerButton button;
        int code;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_RIGHT},
        {SDL_CONTROLLER_BUTTON_A, KEY_RETURN},       {SDL_CONTROLLER_BUTTON_B, KEY_BACK},
        {SDL_CONTROLLER_BUTTON_X, KEY_R},            {SDL_CONTROLLER_BUTTON_Y, KEY_M},
        {SDL_CONTROLLER_BUTTON_BACK, KEY_SPACE},     {SDL_CONTROLLER_BUTTON_START, KEY_ESCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SdlInput in;
        in.handle(Button(3, c.button, true));
        in.beginFrame();
        EXPECT_EQ(Down(in), std::to_string(c.code));
        in.handle(Button(3, c.button, false));
        EXPECT_EQ(Down(in), "");
        // A short press between frames is seen, as a key tap is.
        in.handle(Button(3, c.button, true));
        in.handle(Button(3, c.button, false));
        EXPECT_EQ(Down(in), std::to_string(c.code));
    }
}

TEST(WindowInput, TheLeftStickPressesArrowsBeyondItsDeadZone) {
    struct Case {
        SDL_GameControllerAxis axis;
        int value;
        int code;  // -1: no key
    };
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 0, -1},
        {SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone, -1},
        {SDL_CONTROLLER_AXIS_LEFTX, -kStickDeadZone, -1},
        {SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone + 1, KEY_RIGHT},
        {SDL_CONTROLLER_AXIS_LEFTX, -kStickDeadZone - 1, KEY_LEFT},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, KEY_LEFT},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, KEY_DOWN},
        {SDL_CONTROLLER_AXIS_LEFTY, -20000, KEY_UP},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, -1},  // the right stick is not the arrows
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, -1},
    };
    EXPECT_NEAR(kStickDeadZone / 32767.0, 0.25, 0.01);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " " + std::to_string(c.value));
        SdlInput in;
        in.handle(Axis(1, c.axis, c.value));
        in.beginFrame();
        EXPECT_EQ(Down(in), c.code < 0 ? "" : std::to_string(c.code));
        in.handle(Axis(1, c.axis, 0));  // back to the middle: released
        EXPECT_EQ(Down(in), "");
    }
}

TEST(WindowInput, StickPadAndKeyboardHoldTheSameKeyTogether) {
    SdlInput in;
    in.handle(Key(SDL_SCANCODE_UP, true));
    in.handle(Axis(1, SDL_CONTROLLER_AXIS_LEFTY, -30000));
    in.handle(Button(2, SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    in.beginFrame();
    in.handle(Key(SDL_SCANCODE_UP, false));
    EXPECT_TRUE(in.keyDown(KEY_UP));
    in.handle(Axis(1, SDL_CONTROLLER_AXIS_LEFTY, 0));
    EXPECT_TRUE(in.keyDown(KEY_UP));
    // Unplugging a pad lets go of what it held.
    in.handle(Removed(2));
    EXPECT_FALSE(in.keyDown(KEY_UP));
}

TEST(WindowInput, ShouldersAreWheelNotches) {
    SdlInput in;
    in.handle(Button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true));
    in.handle(Button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false));
    in.handle(Button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true));
    EXPECT_EQ(in.takeWheel(), 2.0);
    in.handle(Button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
    EXPECT_EQ(in.takeWheel(), -1.0);
    EXPECT_EQ(in.takeWheel(), 0.0);
    EXPECT_EQ(Down(in), "");
}
