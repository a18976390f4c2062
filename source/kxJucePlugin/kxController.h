#pragma once

// The instrument's side of the plug-in controller: loads the parameter descriptions, creates the
// parameters of 16 parts, asks the instrument for its global dump at start, and from then on
// keeps the parameters and the instrument in step. A parameter changed by the host or the
// editor becomes a "singleparameterchange" to the device; the device's dumps and parameter
// changes set the parameters without being sent back. The emulator's front-panel messages go to
// the editor's front panel.
//
// Threads: everything on the message thread (construction, the 50 ms timer, parsing, sending,
// the front-panel registration). The device's output arrives through the base's queue, which the
// audio thread fills.

#include "pluginParams/controller.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kxJucePlugin
{
	class FrontPanel;
}

class Controller : public pluginLib::Controller, juce::Timer
{
public:
	enum MidiPacketType
	{
		RequestSingle,
		RequestMulti,
		RequestDrum,
		RequestSingleBank,
		RequestMultiBank,
		RequestDrumBank,
		RequestGlobal,
		RequestAllSingles,
		SingleParameterChange,
		GlobalParameterChange,
		SingleDump,
		GlobalDump,
		EmuRequestLcd,
		EmuRequestLeds,
		EmuSendButton,
		EmuSendRotary,

		PacketCount
	};

	struct SinglePatch
	{
		std::string name;
		std::vector<uint8_t> dump;
	};

	static constexpr uint32_t globalDataSize = 200;
	static constexpr uint32_t programCount = 300;
	static constexpr uint8_t bankEditBuffer = 0x20;
	static constexpr uint8_t bankMultiParts = 0x30;
	static constexpr uint32_t globalMultiMode = 21;

	Controller(pluginLib::Processor& _processor, uint8_t _deviceId);
	~Controller() override;

	// "parameterDescriptions_kx.json" beside the plug-in replaces the embedded copy completely;
	// "" when neither exists.
	static std::string loadParameterDescriptions();
	static const char* midiPacketName(MidiPacketType _type);

	// A message of more than 4 bytes whose byte 4 is 'P' to 'S': one of the emulator's own
	// front-panel messages, which never leave the plug-in.
	static bool isFrontPanelMessage(synthLib::ByteView _msg);

	void sendParameterChange(const pluginLib::Parameter& _parameter, uint8_t _value) override;
	void parseSysexMessage(const std::vector<uint8_t>& _msg) override;
	// Asks the instrument for its global data again, so that the controller follows a restored state.
	void onStateLoaded() override;
	// The edit buffer's singles in a restored chunk take the section's values of part 0, so that
	// the instrument plays and reports what the parameters show; a chunk without a section gives
	// part 0 the values of its last edit buffer single instead.
	void prepareRestore(std::vector<uint8_t>& _chunk, pluginLib::RestoredValues& _values, bool _fromSection) override;

	using pluginLib::Controller::sendSysEx;
	bool sendSysEx(MidiPacketType _type, pluginLib::MidiPacket::Data _data) const;
	bool sendRequest(MidiPacketType _type) const;
	bool requestSingle(uint8_t _bank, uint8_t _program, uint8_t _part);

	// Plays a single dump: queued to the device and parsed at once, so the parameters take the
	// patch's values without waiting for the instrument.
	void sendSingle(const std::vector<uint8_t>& _dump);

	bool isMultiMode() const { return m_globalData[globalMultiMode] != 0; }
	// Registers (or, with null, unregisters) the editor's front panel; not owned.
	void setFrontPanel(kxJucePlugin::FrontPanel* _frontPanel) { m_frontPanel = _frontPanel; }

	// "Name00" to "Name15" of part 255, up to the first that is missing.
	std::string getSingleName(const pluginLib::MidiPacket::ParamValues& _values) const;

	uint8_t getGlobalData(uint8_t _index) const { return _index < globalDataSize ? m_globalData[_index] : 0; }
	bool sendGlobalParameterChange(uint8_t _index, uint8_t _value);

	void changePreset(int32_t _step);
	void nextPreset() { changePreset(1); }
	void prevPreset() { changePreset(-1); }

	const SinglePatch& getSingleEditBuffer() const { return m_singleEditBuffer; }
	const SinglePatch& getMultiPart(uint8_t _part) const { return m_multiParts[_part & 0x0f]; }

protected:
	// Each byte the restore changed goes to the instrument once.
	void onParametersRestored(const std::vector<pluginLib::Parameter*>& _changed) override;

private:
	void timerCallback() override;
	// Of the whole-byte readings of the byte _named holds, the one of the widest range: where the
	// readings' ranges clamp the byte differently, that one shows it as it is.
	const pluginLib::Parameter& widestReading(const pluginLib::Parameter& _named) const;

	void parseSingle(const pluginLib::MidiPacket::Data& _data, const pluginLib::MidiPacket::ParamValues& _params,
					 const std::vector<uint8_t>& _msg);
	// Message thread: _p's byte in the edit buffer changed here since the last request for it, so
	// an edit buffer single may be from before the change.
	bool changedSinceAsked(const pluginLib::Parameter& _p, const pluginLib::MidiPacket& _single) const;
	void parseSingleParameterChange(const pluginLib::MidiPacket::Data& _data);
	void parseGlobalParameterChange(const pluginLib::MidiPacket::Data& _data);
	// _dump is _original with some bytes changed: its "singledump" checksum follows them.
	void followChecksum(std::vector<uint8_t>& _dump, const std::vector<uint8_t>& _original) const;

	const uint8_t m_deviceId;
	SinglePatch m_singleEditBuffer;
	std::array<SinglePatch, 16> m_multiParts;
	std::array<uint8_t, globalDataSize> m_globalData{};
	kxJucePlugin::FrontPanel* m_frontPanel = nullptr;
	std::array<int32_t, 16> m_multiPartPrograms{};
	int32_t m_singleProgram = 0;

	std::vector<synthLib::SMidiEvent> m_pendingMidi; // reused by the timer

	// Message thread. An answer to a request for the edit buffer arrives after the changes made
	// meanwhile, which the instrument has and the answer has not: the parameters keep those and
	// the controller asks again (see parseSingle).
	std::set<uint32_t> m_changedSinceAsked; // bytes of the edit buffer single
	bool m_replacedSinceAsked = false;		// the whole edit buffer: a single played into it
	uint32_t m_restoreGenerationAsked = 0;	// of the last request; another one: a restore since
	bool m_playingSingle = false;			// parsing a single played here
};
