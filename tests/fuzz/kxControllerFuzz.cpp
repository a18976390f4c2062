// The instrument controller's parse of what the device sends: the input is a row of messages,
// each ending after its F7 (the last one where the input ends), handed to the controller one by
// one as the device's output would be, with the editor's front panel registered (the two LCD
// lines and the LEDs of a small skin). Besides crashes: the device's messages set parameters and
// never come back as changes; what the controller sends are whole requests.

#include "fuzzPlugin.h"

#include "kxJucePlugin/frontPanel.h"
#include "synth/sysexBytes.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
	struct Rig
	{
		orvekFuzz::KxProcessor processor;
		Controller& controller = processor.kx();
		orvekFuzz::SkinFiles files;
		genericUI::Editor editor{files};
		std::unique_ptr<kxJucePlugin::FrontPanel> panel;

		Rig()
		{
			std::string leds;
			for (const auto* name : kxJucePlugin::FrontPanel::LedNames)
				leds += std::string(R"(,{"name":")") + name + R"(","textbutton":{"width":"4","height":"4"}})";
			files.files["panel.json"] = R"({"root":{"width":"100","height":"20"},"children":[
				{"name":"lcdLineA","label":{"width":"100","height":"10"}},{"name":"lcdLineB","label":{"y":"10","width":"100","height":"10"}})" +
										leds + "]}";
			editor.create("panel.json");
			panel = std::make_unique<kxJucePlugin::FrontPanel>(editor, controller);
			controller.setFrontPanel(panel.get());
			orvekFuzz::checkSentToDevice(processor);
		}
	};

	// A request as the shipped layouts have them: "requestsingle" ... "requestglobal".
	bool isRequest(const synthLib::ByteView _m)
	{
		return (_m.size() == 8 && _m[4] <= 0x02) || (_m.size() == 6 && _m[4] == 0x04);
	}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	orvekFuzz::startJuce();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static auto* rig = new Rig();

	std::vector<uint8_t> message;
	for (size_t i = 0; i < _size; ++i)
	{
		message.push_back(_data[i]);
		if (_data[i] == 0xF7 || i + 1 == _size)
		{
			rig->controller.parseSysexMessage(message);
			message.clear();
		}
	}

	FUZZ_CHECK(rig->controller.getSingleEditBuffer().name.size() <= 16, "a patch name has at most 16 characters");

	orvekFuzz::pumpMessages();
	rig->processor.device.received.clear();
	rig->processor.runBlock();
	for (const auto& ev : rig->processor.device.received)
	{
		if (!ev.sysex.empty())
			FUZZ_CHECK(isRequest(ev.sysex), "the device's messages come back only as requests");
	}
	orvekFuzz::checkSentToDevice(rig->processor);
	return 0;
}
