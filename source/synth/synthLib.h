#pragma once

// The synth device framework: everything above an emulated instrument and below the plug-in.
//
// - midiTypes.h        SMidiEvent, AudioInputs, AudioOutputs, StateType
// - device.h           Device, the abstract emulated instrument
// - midiBufferParser.h MidiBufferParser, raw MIDI bytes to events
// - pluginCore.h       PluginCore, a device driven from host audio, MIDI, tempo and transport
// - resamplerInOut.h   ResamplerInOut, the device at its own rate inside the host's
// - resampler.h        Resampler, one conversion direction around libresample
// - os.h               module path, file search, file reading and writing, denormal flushing
// - midiToSysex.h      MidiToSysex, system-exclusive messages from MIDI files

#include "synth/device.h"
#include "synth/midiBufferParser.h"
#include "synth/midiToSysex.h"
#include "synth/midiTypes.h"
#include "synth/os.h"
#include "synth/pluginCore.h"
#include "synth/resampler.h"
#include "synth/resamplerInOut.h"
