// The names of keys and gamepad inputs as SDL knows them, for the settings
// file and the controls page: scancode names ("Left", "A"), the key's label
// on the player's layout, and controller button and axis names ("dpleft",
// "-leftx").
#pragma once

#include "kit/desktop/bindings.h"

const InputNames& SdlInputNames();
