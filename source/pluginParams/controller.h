#pragma once

// The instrument-neutral half of the plug-in's controller: owns the parameter descriptions,
// builds the parameters of all 16 parts and offers the services the instrument's controller
// talks to the device with. Abstract: the instrument decides what a change sends and what an
// incoming message means.
//
// Threads: everything runs on the message thread after registerParams, except the sending
// operations (they hand their events to the device on the calling thread where it takes them so,
// else to the plug-in core's queue: PluginCore::sendMidiNow; both guard themselves),
// addPluginMidiOut/getPluginMidiOut (midiMessagesLock; the audio thread appends, the message
// thread takes), the host values (any thread, lock-free) and the restore of a state (any thread
// the host restores from; the values reach the message thread by themselves).
//
// Parameter changes travel coalesced: a changed parameter waits in a list, once, and is sent
// with the value it has when its turn comes, as long as the device's MIDI input holds less than
// maxParameterBacklogBytes (its link to the instrument is slower than a host can automate). A
// timer on the message thread applies host values set off that thread and sends what waits.
//
// A restore and the host values never wait for each other: a restore counts itself in and out
// (RestoreScope); while one runs the message thread applies no host value set off it and sends no
// waiting change, and a change still waiting once the restored value shows gives way to it. No
// lock is held across a call into the host, which may hold its own lock around a restore.

#include "pluginParams/hostValues.h"
#include "pluginParams/midiPacket.h"
#include "pluginParams/parameter.h"
#include "pluginParams/parameterDescriptions.h"
#include "pluginParams/parameterState.h"

#include "dsp/core/logRateLimiter.h"
#include "synth/midiTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pluginLib
{
	class Processor;

	struct ParamIndex
	{
		uint8_t page;
		uint8_t part;
		uint8_t index;

		bool operator<(const ParamIndex& _p) const
		{
			if (page != _p.page)
				return page < _p.page;
			if (part != _p.part)
				return part < _p.part;
			return index < _p.index;
		}
	};

	class Controller
	{
	public:
		static constexpr uint32_t PartCount = 16;

		using ParameterList = std::vector<Parameter*>;

		Controller(Processor& _processor, const std::string& _parameterDescJson);
		virtual ~Controller();

		Controller(const Controller&) = delete;
		Controller& operator=(const Controller&) = delete;

		virtual void sendParameterChange(const Parameter& _parameter, uint8_t _value) = 0;
		virtual void parseSysexMessage(const std::vector<uint8_t>& _msg) = 0;
		virtual void onStateLoaded() = 0;
		virtual Parameter* createParameter(Controller& _controller, const Description& _desc, uint8_t _part, int _uniqueId);

		// Once, from the instrument controller's constructor: public parameters go to _processor.
		void registerParams(juce::AudioProcessor& _processor);

		void sendSysEx(const std::vector<uint8_t>& _msg) const;
		bool sendSysEx(const std::string& _packetName) const;
		bool sendSysEx(const std::string& _packetName, const MidiPacket::Data& _data) const;
		void sendMidiEvent(uint8_t _a, uint8_t _b, uint8_t _c, int32_t _offset = 0,
						   int32_t _source = synthLib::MidiEventSourceEditor) const;
		void sendMidiEvent(const synthLib::SMidiEvent& _ev) const;

		// The byte that carries _parameter in the packet, with _value in its bits and every other
		// field of that byte from its own parameter. A second reading of a byte (a description whose
		// page and index the packet gives to another one) fills the byte its sibling names.
		bool combineParameterChange(uint8_t& _result, const std::string& _packetName, const Parameter& _parameter, uint8_t _value) const;
		// The byte _byteIndex of the packet, each of its fields from the value _valueOf gives for the
		// parameter of _part that the field names.
		bool combineParameterByte(uint8_t& _result, const MidiPacket& _packet, uint32_t _byteIndex, uint8_t _part,
								  const std::function<uint8_t(const Parameter&)>& _valueOf) const;
		// The parameter whose name the packet gives to the byte _parameter reads: itself, or for a
		// second reading of a byte the derived parameter the packet names. Null when neither is in it.
		const Parameter* getNamedReading(const MidiPacket& _packet, const Parameter& _parameter) const;
		bool createMidiDataFromPacket(std::vector<uint8_t>& _sysex, const std::string& _packetName, const MidiPacket::Data& _data) const;

		bool parseMidiPacket(const MidiPacket& _packet, MidiPacket::Data& _data, MidiPacket::ParamValues& _params,
							 const std::vector<uint8_t>& _sysex) const;
		bool parseMidiPacket(const std::string& _name, MidiPacket::Data& _data, MidiPacket::ParamValues& _params,
							 const std::vector<uint8_t>& _sysex) const;
		// Tries every packet; _name receives the first that parses.
		bool parseMidiPacket(std::string& _name, MidiPacket::Data& _data, MidiPacket::ParamValues& _params,
							 const std::vector<uint8_t>& _sysex) const;

		// Message thread: _parameter's value changed; its change goes out once the device's
		// input has room (sendPendingParameterChanges), with its value of that moment.
		void parameterChanged(Parameter& _parameter);
		// Message thread: sends waiting changes, oldest first, while the device's MIDI input
		// holds less than maxParameterBacklogBytes. Every change and the timer call it.
		void sendPendingParameterChanges();
		static constexpr size_t maxParameterBacklogBytes = 1024;
		size_t getPendingParameterChangeCount() const { return m_unsentChanges.size(); }

		// Any thread, the audio thread included: a host value (0..1) for the parameter of this
		// slot, applied later on the message thread (Parameter::setValue). No lock, no
		// allocation, no message.
		void setHostValue(uint32_t _slot, float _normalised) { m_hostCalls.values.set(_slot, _normalised); }
		// Any thread: the host value waiting for the slot's parameter, if any, is dropped.
		void clearHostValue(uint32_t _slot) { m_hostCalls.values.clear(_slot); }
		// Any thread: the host value waiting for the slot's parameter; below 0 when none waits.
		float getPendingHostValue(uint32_t _slot) const { return m_hostCalls.values.pending(_slot); }
		// Message thread: applies every host value that waits. The timer calls it.
		void applyHostValues();
		// Any thread, without a lock (JUCE's own test takes a mutex the message thread takes all
		// the time: no call for an audio thread). The timer keeps the answer up to date.
		bool isMessageThread() const { return currentThreadTag() == m_hostCalls.messageThread.load(std::memory_order_relaxed); }
		// What tells threads apart, read in place: a host's first setValue of a block meets its
		// caches and page tables cold, and a call into another library costs it pages of code.
		static const void* currentThreadTag()
		{
#if defined(__has_builtin)
#if __has_builtin(__builtin_thread_pointer)
#define ORVEK_THREAD_TAG_IN_PLACE
#endif
#endif
#ifdef ORVEK_THREAD_TAG_IN_PLACE
			return __builtin_thread_pointer();
#else
			return juce::Thread::getCurrentThreadId();
#endif
		}
		static constexpr int pumpIntervalMs = 20;

		const ParameterList& findSynthParam(uint8_t _part, uint8_t _page, uint8_t _paramIndex) const;
		const ParameterList& findSynthParam(const ParamIndex& _paramIndex) const;

		Parameter* getParameter(uint32_t _index, uint8_t _part) const;
		juce::Value* getParamValueObject(uint32_t _index, uint8_t _part) const;
		int getParameterIndexByName(const std::string& _name) const;
		const MidiPacket* getMidiPacket(const std::string& _name) const;

		const ParameterDescriptions& getParameterDescriptions() const
		{
			return m_descriptions;
		}

		// Audio thread: queues the device's MIDI output for the message thread. While nothing takes
		// it, at most maxPluginMidiOut events wait: past that the oldest half goes, counted and
		// logged (once a second at most). Allocates only when more events wait than ever before
		// between two calls of getPluginMidiOut, and reservedPluginMidiOut.
		void addPluginMidiOut(const std::vector<synthLib::SMidiEvent>& _events);
		// Message thread: what waits, in place of what _events held.
		void getPluginMidiOut(std::vector<synthLib::SMidiEvent>& _events);
		static constexpr size_t maxPluginMidiOut = 16384;
		static constexpr size_t reservedPluginMidiOut = 1024;
		uint64_t getDroppedPluginMidiOut();

		uint8_t getCurrentPart() const
		{
			return m_currentPart;
		}
		void setCurrentPart(const uint8_t _part)
		{
			m_currentPart = _part;
		}

		static std::unique_ptr<juce::AudioProcessorParameterGroup> createGlobalParameterGroup();

		// Any thread: the parameters take the values of a restored state. Each one shows its value
		// at once; on the message thread (right here when this is it) the values go into the value
		// objects, a host value set in between winning, and onParametersRestored gets those that the
		// restore changed and the restored dumps do not bring to the instrument.
		void restoreParameters(RestoredValues _values);
		// Any thread, around a whole restore (the device's and the parameters'): while one lives,
		// the message thread applies no host value set off it and sends no waiting change.
		class RestoreScope
		{
		public:
			explicit RestoreScope(Controller& _c) : m_controller(_c) { _c.beginRestore(); }
			~RestoreScope() { m_controller.endRestore(); }
			RestoreScope(const RestoreScope&) = delete;
			RestoreScope& operator=(const RestoreScope&) = delete;

		private:
			Controller& m_controller;
		};
		// Any thread: changes at every begin and end of a restore.
		uint32_t getRestoreGeneration() const
		{
			return m_restoreGeneration.load();
		}
		bool isRestoring() const
		{
			return m_restoresRunning.load() != 0;
		}
		// Before the device gets a restored chunk (version, type, then the device's bytes): the
		// instrument's controller may bring its dumps and the values into agreement. _fromSection:
		// the values are the chunk's parameter section; without one they are empty.
		virtual void prepareRestore(std::vector<uint8_t>& _chunk, RestoredValues& _values, bool _fromSection);

	protected:
		Processor& getProcessor() const
		{
			return m_processor;
		}

		// Message thread, once a restore's values are in the value objects: the parameters it
		// changed that the instrument still has to be told about. Nothing was sent for them.
		virtual void onParametersRestored(const std::vector<Parameter*>& _changed);

	private:
		bool isBitField(const std::string& _paramName) const;
		void applyRestoredValues(const RestoredValues& _values);
		void beginRestore();
		void endRestore();

		// Hands a restore that came off the message thread to it.
		class PendingRestore : public juce::AsyncUpdater
		{
		public:
			explicit PendingRestore(Controller& _c) : m_controller(_c) {}
			~PendingRestore() override { cancelPendingUpdate(); }
			void add(RestoredValues&& _values);
			void handleAsyncUpdate() override;

		private:
			Controller& m_controller;
			std::mutex m_mutex;
			RestoredValues m_values; // under m_mutex
		};

		Processor& m_processor;
		ParameterDescriptions m_descriptions;
		uint8_t m_currentPart = 0;

		std::mutex m_midiMessagesLock;
		std::vector<synthLib::SMidiEvent> m_midiMessages;
		size_t m_pluginMidiOutRoom = 0;					 // getPluginMidiOut's thread
		uint64_t m_droppedMidiMessages = 0;				 // under m_midiMessagesLock
		dsp56k::LogRateLimiter m_droppedMidiMessagesLog; // under m_midiMessagesLock

		std::map<ParamIndex, ParameterList> m_privateParams;
		std::map<ParamIndex, ParameterList> m_publicParams;
		std::array<ParameterList, PartCount> m_paramsByPart;
		std::vector<std::unique_ptr<Parameter>> m_privateParameterList;

		// Every parameter made here, by slot; sized once by registerParams.
		std::vector<Parameter*> m_slots;
		// What a host's setValue reads of the controller, in one cache line of its own.
		struct alignas(64) HostCalls
		{
			HostValues values;
			std::atomic<const void*> messageThread{nullptr};
		};
		HostCalls m_hostCalls;

		std::deque<Parameter*> m_unsentChanges;
		std::vector<bool> m_unsent; // by slot: in m_unsentChanges

		std::atomic<uint32_t> m_restoresRunning{0};
		std::atomic<uint32_t> m_restoreGeneration{0}; // counts every begin and end of a restore
		PendingRestore m_pendingRestore{*this};		  // goes before the parameters it applies to

		// Last: stopped before anything it reaches goes.
		class Pump : public juce::Timer
		{
		public:
			explicit Pump(Controller& _c) : m_controller(_c) {}
			void timerCallback() override;

		private:
			Controller& m_controller;
		};
		Pump m_pump{*this};
	};
} // namespace pluginLib
