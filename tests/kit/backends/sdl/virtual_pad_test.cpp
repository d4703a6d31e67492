// A gamepad end to end: a virtual game controller attached in this process
// (SDL's virtual joystick) is opened by the window's gamepads as a plugged
// pad is, and its real events reach the game's keys through the input:
// buttons and stick steer, a captured button rebinds, and unplugging it
// lets go of what it held.
#include <gtest/gtest.h>

#include "kit/backends/sdl/sdl_gamepads.h"
#include "kit/backends/sdl/sdl_input.h"

namespace {

class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        pads_.open();
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device_, 0) << SDL_GetError();
        pump();
        joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
        ASSERT_NE(joystick_, nullptr) << "the pad was not opened";
    }
    void TearDown() override {
        if (device_ >= 0 && joystick_) SDL_JoystickDetachVirtual(device_);
        pads_.close();
        SDL_Quit();
    }
    // What the window does with each event: the input and the gamepads.
    void pump() {
        in_.beginFrame();
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e)) {
            in_.handle(e);
            if (e.type == SDL_CONTROLLERDEVICEADDED) pads_.added(e.cdevice.which);
            if (e.type == SDL_CONTROLLERDEVICEREMOVED) pads_.removed(e.cdevice.which);
        }
    }
    void button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
        SDL_JoystickUpdate();
        pump();
    }
    void axis(SDL_GameControllerAxis a, int value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, Sint16(value)), 0) << SDL_GetError();
        SDL_JoystickUpdate();
        pump();
    }

    SdlGamepads pads_;
    SdlInput in_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace

TEST_F(VirtualPad, ItsButtonsAndStickSteerRebindAndUnpluggingLetsGo) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(in_.keyDown(KEY_RETURN));
    button(SDL_CONTROLLER_BUTTON_A, false);
    in_.beginFrame();
    EXPECT_FALSE(in_.keyDown(KEY_RETURN));
    axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_TRUE(in_.keyDown(KEY_LEFT));
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    in_.beginFrame();
    EXPECT_FALSE(in_.keyDown(KEY_LEFT));

    // The controls page captures Y and binds it to LEFT.
    in_.setCapturing(true);
    button(SDL_CONTROLLER_BUTTON_Y, true);
    int scancode, input;
    ASSERT_TRUE(in_.takeCaptured(scancode, input));
    EXPECT_EQ(scancode, -1);
    EXPECT_EQ(input, PadButton(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_FALSE(in_.keyDown(KEY_M)) << "a captured press reaches no game key";
    button(SDL_CONTROLLER_BUTTON_Y, false);
    Bindings b;
    int moved;
    ASSERT_TRUE(BindPadInput(b, BindableIndex("LEFT"), 0, input, moved));
    EXPECT_EQ(moved, BindableIndex("M"));
    in_.setBindings(b);
    button(SDL_CONTROLLER_BUTTON_Y, true);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    in_.beginFrame();
    EXPECT_TRUE(in_.keyDown(KEY_LEFT));
    EXPECT_TRUE(in_.keyDown(KEY_DOWN));
    EXPECT_FALSE(in_.keyDown(KEY_M));

    // Unplugged while held: both let go.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
    joystick_ = nullptr;
    pump();
    in_.beginFrame();
    EXPECT_FALSE(in_.keyDown(KEY_LEFT));
    EXPECT_FALSE(in_.keyDown(KEY_DOWN));
}
