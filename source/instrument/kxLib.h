#pragma once

// The instrument's hardware around its two chips, as far as it stands on the microcontroller:
//
//   Instrument        the whole instrument below the device layer, with the microcontroller thread
//   Board             both chips, their wiring and their timing against the host's audio
//   DspUnit           the DSP56362 with its memory, peripherals and host-port bootstrap
//   Rom               the 512 KB firmware image, loaded raw or rebuilt from an update MIDI file
//   KxMc              the microcontroller board: RAM, flash (Am29f) and the front panel on its ports
//   Am29f             the flash chip's command sequences
//   LCD, Leds         the display and the LEDs, following the port pins after every instruction
//   Buttons           the button and encoder matrix scanned through ports E and GP
//   State             the patch state store between host and firmware
//   FrontPanelRemote  the emulator's own front-panel messages
//   InstrumentLink    what State and FrontPanelRemote need of the instrument facade

#include "instrument/am29f.h"
#include "instrument/board.h"
#include "instrument/buttons.h"
#include "instrument/dspUnit.h"
#include "instrument/frontPanelRemote.h"
#include "instrument/instrument.h"
#include "instrument/instrumentLink.h"
#include "instrument/kxMc.h"
#include "instrument/lcd.h"
#include "instrument/leds.h"
#include "instrument/rom.h"
#include "instrument/state.h"
