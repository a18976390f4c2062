#!/usr/bin/env python3
"""Writes resources/parameterDescriptions_kx.json from the table below.

    resources/generator/parameterDescriptions.py            rewrite the file
    resources/generator/parameterDescriptions.py --check F  fail unless F is what the table gives

Edit the table, run the script, commit both. The layout of a single's parameters is the one
place that says where each parameter of a part lives: page and index of every description and
the byte of its item in the "singledump" packet (byte 7 + page * 128 + index) follow from it.
"""

import json
import sys
from pathlib import Path

# ---------------------------------------------------------------------------------------------
# Value lists

def numbers(first, last, plus=False):
    return [("+%d" % i if plus and i > 0 else "%d" % i) for i in range(first, last + 1)]

CONTROL_NAMES = ["NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF", "VT", "FF", "CR", "SO",
                 "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS",
                 "RS", "US"]
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

VALUE_LISTS = {
    "unsignedZero": numbers(0, 127),
    "unsignedOne": numbers(1, 128),
    "signed": numbers(-64, -1) + ["0"] + numbers(1, 63, True),
    "pan": ["Left"] + numbers(-63, -1) + ["Center"] + numbers(1, 62, True) + ["Right"],
    "filterBalance": ["F1"] + numbers(-63, -1) + ["Center"] + numbers(1, 62, True) + ["F2"],
    "ascii": CONTROL_NAMES + [", "] + [chr(c) for c in range(ord("!"), ord("~") + 1)] + ["DEL"],
    "midiNote": ["%s%d" % (NOTE_NAMES[n % 12], n // 12 - 2) for n in range(128)],
    "negPos": ["Negative", "Positive"],
    "noiseMode": ["Noise", "Ext Left", "Ext Right", "Ext L+R"],
    "unisonoMode": ["Off", "Dual", "3", "4", "5", "6"],
    "glideMode": ["Portamento", "Fingered Porta", "Glissando", "?", "Fingered Gliss"],
    "fastModSource": ["Off", "LFO 1", "LFO 1 * ModW", "LFO 2", "LFO 2 * Prs", "LFO 3", "Filter Env", "Amp Env",
                      "Env 3", "Env 4", "Velocity", "Mod Wheel", "Pitchbend", "Pressure"],
    "fastModDest": ["Pitch", "O1 Pitch", "O1 FM", "O1 PW", "O2 Pitch", "O2 FM", "O2 PW", "O3 Pitch", "O3 FM",
                    "O3 PW", "O1 Level", "O1 Bal", "O2 Level", "O2 Bal", "O3 Level", "O3 Bal", "Ring Level",
                    "Ring Bal", "N/E Level", "N/E Bal", "F1 Cutoff", "F1 Res", "F1 FM", "F1 Drive", "F1 Pan",
                    "F2 Cutoff", "F2 Res", "F2 FM", "F2 Drive", "F2 Pan", "Volume"],
    "modSource": ["Off", "LFO1", "LFO1*MW", "LFO2", "LFO2*Prs", "LFO3", "FilterEnv", "AmpEnv", "Env3", "Env4",
                  "Keytrack", "Velocity", "Rel Velocity", "Pressure", "Poly Pressure", "PitchBend", "Modwheel",
                  "Sust. Controller", "Foot Controller", "Breath Controller", "Control W", "Control X",
                  "Control Y", "Control Z", "Ctr Delay", "Mod1", "Mod2", "Mod3", "Mod4", "min", "MAX",
                  "Voice Num", "Voice %16", "Voice %8", "Voice %4", "Voice %2", "Unisono Voice", "U.Detune",
                  "U.De-Pan", "U.De-Oct"],
    "modDest": ["Pitch", "O1 Pitch", "O1 FM", "O1 PW", "O2 Pitch", "O2 FM", "O2 PW", "O3 Pitch", "O3 FM", "O3 PW",
                "O1 Level", "O1 Bal", "O2 Level", "O2 Bal", "O3 Level", "O3 Bal", "Ring Level", "Ring Bal",
                "N/E Level", "N/E Bal", "F1 Cutoff", "F1 Res", "F1 FM", "F1 Drive", "F1 Pan", "F2 Cutoff",
                "F2 Res", "F2 FM", "F2 Drive", "F2 Pan", "Volume", "LFO1 Speed", "LFO2 Speed", "LFO3 Speed",
                "FE Attack", "FE Decay", "FE Sustain", "FE Release", "AE Attack", "AE Decay", "AE Sustain",
                "AE Release", "Env3 Attack", "Env3 Decay", "Env3 Sustain", "Env3 Release", "Env4 Attack",
                "Env4 Decay", "Env4 Sustain", "Env4 Release", "M1F Amount", "M2F Amount", "M1S Amount",
                "M2S Amount", "O1 Sub Div", "O1 Sub Volume", "O2 Sub Div", "O2 Sub Volume"],
    "operator": ["+", "-", "*", "AND", "OR", "XOR", "MAX", "min"],
    "fmSource": ["Off", "Osc 1", "Osc 2", "Osc 3", "Noise", "Ext Left", "Ext Right", "Ext L+R", "LFO 1", "LFO 2",
                 "LFO 3", "Filter Env", "Amp Env", "Env 3", "Env 4"],
    "filterType": ["Off", "24dB LP", "12dB LP", "24dB BP", "12dB BP", "24dB HP", "12dB HP", "24dB Notch",
                   "12dB Notch", "Comb+", "Comb-"],
    "filterRouting": ["Parallel", "Serial"],
    "soundBank": ["A", "B", "C", "X", "D", "E"],
    "midiChannel": ["Global", "Omni"] + numbers(1, 16),
    "output": ["Main", "Sub 1", "Sub 2", "FX1", "FX2", "FX3", "FX4", "Aux"],
    "multiRX": ["Off", "Local", "MIDI", "Local+MIDI"],
    "multiTX": ["Off", "Direct", "Seq", "Seq+Arp"],
    "multiPartMode": ["Play", "Mute", "Solo"],
    "patternNum": ["Off"] + numbers(0, 100),
    "envMode": ["ADSR", "ADS1DS2R", "One Shot", "Loop S1S2", "Loop All"],
    "fx1Type": ["Bypass", "Chorus", "Flanger", "Phaser", "Overdrive", "Five FX", "Vocoder"],
    "fx2Type": ["Bypass", "Chorus", "Flanger", "Phaser", "Overdrive", "Five FX", "Vocoder", "Delay", "Reverb",
                "5.1 Delay", "5.1 Delay Clk"],
}

# ---------------------------------------------------------------------------------------------
# Kinds of value: (min, max, value list, extra keys). A list-backed kind is discrete.

def kind(lo, hi, text="unsignedZero", **extra):
    return dict(min=lo, max=hi, toText=text, **extra)

FULL = kind(0, 127)
BIPOLAR = kind(0, 127, "signed", isBipolar=True)
BOOL = kind(0, 1, isBool=True, isDiscrete=True)
MOD_SOURCE = kind(0, 39, "modSource", isDiscrete=True)
FM_SOURCE = kind(0, 14, "fmSource", isDiscrete=True)
POLARITY = kind(0, 1, "negPos", isDiscrete=True)
ASCII = kind(32, 127, "ascii", isDiscrete=True)

def listed(text):
    return kind(0, len(VALUE_LISTS[text]) - 1, text, isDiscrete=True)

# ---------------------------------------------------------------------------------------------
# The parameters of one part, in the order of the description file. Each row: name, kind, and
# where it lives: a byte of its own ("own"), a bit field of the byte the previous row opened
# (mask, shift), or another reading of the byte of an earlier parameter (its name).

ROWS = []

def own(name, k=FULL):
    ROWS.append(dict(name=name, kind=k, place="own"))

def field(name, k, mask, shift=0, first=False):
    ROWS.append(dict(name=name, kind=k, place="field", mask=mask, shift=shift, first=first))

def alias(name, k, of):
    ROWS.append(dict(name=name, kind=k, place="alias", of=of))

ROWS.append(dict(name="Version", kind=kind(1, 1, isPublic=False), place="own"))

OSC_ROWS = [("Octave", kind(16, 112, "signed", isDiscrete=True)), ("Semi", kind(52, 76, "signed", isDiscrete=True)),
            ("Detune", BIPOLAR), ("BendRange", FULL), ("KeyTrack", BIPOLAR), ("FmSource", FM_SOURCE),
            ("FmAmount", FULL), ("Shape", FULL), ("PulseWidth", FULL), ("PwmSource", MOD_SOURCE), ("Pwm", BIPOLAR),
            ("SubFreqDiv", FULL), ("SubVolume", FULL)]
for o in (1, 2, 3):
    for suffix, k in OSC_ROWS[:11] if o == 3 else OSC_ROWS:
        own("O%d%s" % (o, suffix), k)

own("Sync", BOOL)
own("PitchModSrc", MOD_SOURCE)
own("PitchModAmount", BIPOLAR)
own("GlideEnable", BOOL)
own("GlideMode", listed("glideMode"))
own("GlideRate")
field("VoiceMode", kind(0, 7, isDiscrete=True), 0x7, 0, first=True)
field("UnisonoCount", listed("unisonoMode"), 0x7, 4)
own("UnisonoDetune")
for src in ("O1", "O2", "O3", "Noise", "RingMod"):
    own(src + "Level")
    own(src + "Balance", kind(0, 127, "filterBalance", isBipolar=True))
own("NoiseModeF1", listed("noiseMode"))
own("NoiseModeF2", listed("noiseMode"))
for f in (1, 2):
    for suffix, k in [("Type", listed("filterType")), ("Cutoff", FULL), ("Resonance", FULL), ("Drive", FULL),
                      ("KeyTrack", BIPOLAR), ("EnvMod", BIPOLAR), ("VelMod", BIPOLAR), ("ModSource", MOD_SOURCE),
                      ("CutoffMod", BIPOLAR), ("FmSource", FM_SOURCE), ("FmAmount", FULL),
                      ("Pan", kind(0, 127, "pan", isBipolar=True)), ("PanModSource", MOD_SOURCE), ("PanMod", BIPOLAR)]:
        own("F%d%s" % (f, suffix), k)
own("FilterRouting", listed("filterRouting"))
own("AmpVolume")
own("AmpVelocity", BIPOLAR)
own("AmpModSource", MOD_SOURCE)
own("AmpModAmount", BIPOLAR)

own("FX1Type", listed("fx1Type"))
own("FX2Type", listed("fx2Type"))
own("FX1Mix")
own("FX2Mix")

# The effect parameters: every effect of a slot reads the slot's bytes from its first one on, so
# the parameters of different effects at one position are readings of the same byte.
SLOT_BYTES = 14
EFFECTS = [
    ("Chorus", (1, 2), ["Speed", "Depth", "Delay"]),
    ("Flanger", (1, 2), ["Speed", "Depth", "Feedback", ("Polarity", POLARITY)]),
    ("Phaser", (1, 2), ["Speed", "Depth", "Feedback", "Center", "Spacing", ("Polarity", POLARITY)]),
    ("Delay", (2,), ["Feedback", "Cutoff", ("Polarity", POLARITY), ("Autopan", BOOL)]),
    ("Overdrive", (1, 2), ["Drive", "PostGain", "Cutoff"]),
    ("FiveFX", (1, 2), ["ChorusSpeed", "ChorusDepth", "Delay", "ChorusDelayL", "SampleAndHold", "Overdrive",
                        ("RingModSource", MOD_SOURCE), "RingModLevel"]),
    ("Vocoder", (1, 2), ["Bands", "AnalysisSignal", "AnalysisFreqLow", "AnalysisFreqHigh", "OffsetS", "OffsetHi",
                         "Bandwidth", "Resonance", "Attack", "Decay", "EQLevelLow", "EQBandMid", "EQLevelMid",
                         "EQLevelHigh"]),
    ("Reverb", (1, 2), ["Size", "Shape", "Decay", "PreDelay", "Lowpass", "Highpass", "Diffusion", "Damping"]),
]
slotFirst = {1: [None] * SLOT_BYTES, 2: [None] * SLOT_BYTES}  # the first reading of each byte

def effectParam(slot, name, position, k):
    first = slotFirst[slot][position]
    if first is None:
        slotFirst[slot][position] = name
        ROWS.append(dict(name=name, kind=k, place="slot", slot=slot, position=position))
    else:
        alias(name, k, first)

for effect, slots, params in EFFECTS:
    for slot in slots:
        for position, p in enumerate(params):
            suffix, k = p if isinstance(p, tuple) else (p, FULL)
            name = ("FiveFX%d%s" if effect == "FiveFX" else "Fx%d" + effect + "%s") % (slot, suffix)
            effectParam(slot, name, position, k)
# The 5.1 delay of slot 2, its delay time read either free or clocked.
for position, name in enumerate(["Fx251DelayDelay", "Fx251ClockDelayDelay", "Fx251DelayFeedback", "Fx251DelayLfeLP",
                                 "Fx251DelayInputHP", "Fx251DelayDelayML", "Fx251DelayFSLVolume", "Fx251DelayDelayMR",
                                 "Fx251DelayFSRVolume", "Fx251DelayDelayS2L", "Fx251DelayCenterSVolume",
                                 "Fx251DelayDelayS1L", "Fx251DelayRearSLVolume", "Fx251DelayDelayS1R",
                                 "Fx251DelayRearSRVolume"]):
    if name == "Fx251ClockDelayDelay":
        alias(name, FULL, "Fx251DelayDelay")
    else:
        effectParam(2, name, position - (1 if position > 1 else 0), FULL)

for l in (1, 2, 3):
    own("Lfo%dShape" % l, kind(0, 5, isDiscrete=True))
    own("Lfo%dSpeed" % l)
    alias("Lfo%dSpeedClocked" % l, FULL, "Lfo%dSpeed" % l)
    own("Lfo%dSync" % l, BOOL)
    own("Lfo%dClocked" % l, BOOL)
    own("Lfo%dStartPhase" % l)
    own("Lfo%dDelay" % l)
    own("Lfo%dFade" % l, BIPOLAR)
    own("Lfo%dKeyTrack" % l, BIPOLAR)

for env in ("FilterEnv", "AmpEnv", "Env3", "Env4"):
    field(env + "Mode", listed("envMode"), 0x7, 0, first=True)
    field(env + "TriggerMode", kind(0, 3, isDiscrete=True), 0x3, 3)
    for suffix in ("Attack", "AttackLevel", "Decay", "Sustain", "Decay2", "Sustain2", "Release"):
        own(env + suffix)

for m in (1, 2, 3, 4):
    own("Mod%dSource1" % m, MOD_SOURCE)
    own("Mod%dSource2" % m, MOD_SOURCE)
    own("Mod%dOperator" % m, listed("operator"))
    own("Mod%dConstant" % m, BIPOLAR)
for s in range(1, 9):
    own("Slot%dFSource" % s, listed("fastModSource"))
    own("Slot%dFDestination" % s, listed("fastModDest"))
    own("Slot%dFAmount" % s, BIPOLAR)
for s in range(1, 9):
    own("Slot%dSSource" % s, MOD_SOURCE)
    own("Slot%dSDestination" % s, listed("modDest"))
    own("Slot%dSAmount" % s, BIPOLAR)
own("ControllerDelaySource", MOD_SOURCE)
own("ControllerDelay")

for name, k in [("ArpMode", kind(0, 3, isDiscrete=True)), ("ArpPattern", kind(0, 63, isDiscrete=True)),
                ("ArpMaxNotes", kind(0, 15, "unsignedOne", isDiscrete=True)), ("ArpClock", kind(0, 42, isDiscrete=True)),
                ("ArpLength", FULL), ("ArpOctaveRange", kind(0, 3, "unsignedOne", isDiscrete=True)),
                ("ArpDirection", kind(0, 3, isDiscrete=True)), ("ArpSortOrder", kind(0, 5, isDiscrete=True)),
                ("ArpVeloMode", kind(0, 2, isDiscrete=True)), ("ArpTFactor", FULL), ("ArpSameNoteOverlap", BOOL),
                ("ArpPatternReset", BOOL), ("ArpPatternLength", kind(0, 15, "unsignedOne", isDiscrete=True)),
                ("Tempo", FULL)]:
    own(name, k)
for step in range(16):
    field("Arp%02dStep" % step, kind(0, 7, isDiscrete=True), 0x7, 4, first=True)
    field("Arp%02dGlide" % step, BOOL, 0x1, 3)
    field("Arp%02dAccent" % step, kind(0, 7, isDiscrete=True), 0x7, 0)
for step in range(16):
    field("Arp%02dLength" % step, kind(0, 7, isDiscrete=True), 0x7, 4, first=True)
    field("Arp%02dTiming" % step, kind(0, 7, isDiscrete=True), 0x7, 0)
for i in range(16):
    own("Name%02d" % i, ASCII)
for i in range(4):
    own("Category%02d" % i, ASCII)

# Where the groups of a single lie (position = page * 128 + index, its dump byte 7 + position).
# The positions between them are reserved: "null" items of the dump.
LAYOUT = [
    ("Version", 0),        # oscillators, mixer, filters, amplifier
    ("FX1Type", 128),      # effects, LFOs, envelopes
    ("Mod1Source1", 251),  # modulation, arpeggiator, name
]
SINGLE_POSITIONS = 383      # dump bytes 7 to 389

def layOut():
    """Gives every row its position; returns the dump's items per position."""
    starts = dict(LAYOUT)
    items = [None] * SINGLE_POSITIONS
    position = None
    slotBase = {}
    byName = {}
    for row in ROWS:
        name = row["name"]
        if name in starts:
            position = starts[name]
        place = row["place"]
        if place == "alias":
            row["position"] = byName[row["of"]]["position"]
        elif place == "slot":
            if row["slot"] not in slotBase:
                slotBase[row["slot"]] = position
                position += SLOT_BYTES
            row["position"] = slotBase[row["slot"]] + row["position"]
            items[row["position"]] = [row]
        elif place == "field" and not row["first"]:
            row["position"] = position - 1
            items[row["position"]].append(row)
        else:
            row["position"] = position
            assert items[position] is None, name
            items[position] = [row]
            position += 1
        byName[name] = row
    assert position <= SINGLE_POSITIONS
    return items

# ---------------------------------------------------------------------------------------------
# The settings of the instrument and its multi: shared by all parts, never in a single.

MULTI_ROWS = [("MVolume", FULL)] + [("MName%02d" % i, ASCII) for i in range(16)]
MULTI_PART_ROWS = [("SoundBank", listed("soundBank")), ("SoundNumber", FULL), ("MidiChannel", listed("midiChannel")),
                   ("Volume", FULL), ("Transpose", BIPOLAR), ("Detune", BIPOLAR), ("Output", listed("output")),
                   ("RX", listed("multiRX")), ("TX", listed("multiTX")), ("PlayMode", listed("multiPartMode")),
                   ("Pan", kind(0, 127, "pan", isBipolar=True)), ("PatternNum", listed("patternNum")),
                   ("VeloLow", kind(1, 127)), ("VeloHigh", kind(1, 127, default=127)), ("KeyLow", kind(0, 127, "midiNote")),
                   ("KeyHigh", kind(0, 127, "midiNote", default=127)), ("Pitchbend", BOOL), ("Modwheel", BOOL),
                   ("Aftertouch", BOOL), ("Sustain", BOOL), ("Button12", BOOL), ("ProgChange", BOOL)]

# ---------------------------------------------------------------------------------------------
# The file

DEFAULTS = {"isPublic": True, "isBipolar": False, "toText": "unsignedZero", "name": "", "class": "", "min": 0,
            "max": 127, "isBool": False, "isDiscrete": False, "page": 0, "step": 0}

def displayName(name):
    out = ""
    for i, c in enumerate(name):
        if i and c.isupper() and (name[i - 1].islower() or name[i - 1].isdigit()):
            out += " "
        out += c
    return out

def description(name, k, page, index, extra=None):
    d = {"name": name}
    shown = displayName(name)
    if shown != name:
        d["displayName"] = shown
    d["page"] = page
    d["index"] = index
    for key, value in k.items():
        if DEFAULTS.get(key) != value:
            d[key] = value
    if extra:
        d.update(extra)
    return {key: value for key, value in d.items() if not (key == "page" and value == 0)}

def byteItem(value):
    return {"type": "byte", "value": "%02x" % value}

def header(command):
    return [byteItem(0xF0), byteItem(0x3E), byteItem(0x10), {"type": "deviceid"}, byteItem(command)]

def packets(items):
    end = [byteItem(0xF7)]
    bank, program = {"type": "bank"}, {"type": "program"}
    single = header(0x10) + [bank, program]
    for rows in items:
        if rows is None:
            single.append({"type": "null"})
            continue
        for row in rows:
            item = {"type": "param", "name": row["name"]}
            if row["place"] == "field":
                item["mask"] = "%x" % row["mask"]
                if row["shift"]:
                    item["shift"] = row["shift"]
            single.append(item)
    single += [{"type": "checksum", "first": 4, "last": 389, "init": 0}] + end
    return {
        "requestsingle": header(0x00) + [bank, program] + end,
        "requestmulti": header(0x01) + [bank, program] + end,
        "requestdrum": header(0x02) + [bank, program] + end,
        "requestsinglebank": header(0x00) + [byteItem(0x10), bank] + end,
        "requestmultibank": header(0x01) + [byteItem(0x10), bank] + end,
        "requestdrumbank": header(0x02) + [byteItem(0x10), bank] + end,
        "requestglobal": header(0x04) + end,
        "requestallsingles": header(0x00) + [byteItem(0x10), byteItem(0x00)] + end,
        "singleparameterchange": header(0x20) + [{"type": "part"}, {"type": "page"}, {"type": "paramindex"},
                                                 {"type": "paramvalue"}] + end,
        "globalparameterchange": header(0x24) + [{"type": "page"}, {"type": "paramindex"}, {"type": "paramvalue"}] + end,
        "singledump": single,
        "globaldump": header(0x14) + [{"type": "null"}] * 200 + [{"type": "checksum", "first": 4, "last": 204, "init": 0}] + end,
        "emuRequestLcd": header(0x50) + end,
        "emuRequestLeds": header(0x51) + end,
        "emuSendButton": header(0x52) + [{"type": "paramindex"}, {"type": "paramvalue"}] + end,
        "emuSendRotary": header(0x53) + [{"type": "paramindex"}, {"type": "paramvalue"}] + end,
    }

def generate():
    items = layOut()
    descriptions = []
    for row in ROWS:
        extra = None
        if row["place"] == "field":
            extra = {"mask": "%x" % row["mask"], "shift": row["shift"]}
        descriptions.append(description(row["name"], row["kind"], row["position"] // 128, row["position"] % 128, extra))
    for index, (name, k) in enumerate(MULTI_ROWS):
        descriptions.append(description(name, k, 100, index, {"class": "NonPartSensitive"}))
    for part in range(16):
        for index, (suffix, k) in enumerate(MULTI_PART_ROWS):
            descriptions.append(description("MI%d%s" % (part, suffix), k, 101 + part, index, {"class": "NonPartSensitive"}))

    def line(value):
        return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))

    out = ["// Generated by resources/generator/parameterDescriptions.py from its table: edit the table, not this file.",
           "{",
           '\t"parameterdescriptiondefaults": ' + line(DEFAULTS) + ",",
           '\t"parameterdescriptions": [']
    out += ["\t\t" + line(d) + ("," if i + 1 < len(descriptions) else "") for i, d in enumerate(descriptions)]
    out += ["\t],", '\t"valuelists": {']
    names = list(VALUE_LISTS)
    out += ['\t\t"%s": %s%s' % (n, line(VALUE_LISTS[n]), "," if i + 1 < len(names) else "") for i, n in enumerate(names)]
    out += ["\t},", '\t"midipackets": {']
    pk = packets(items)
    names = list(pk)
    for i, n in enumerate(names):
        out.append('\t\t"%s": [' % n)
        out += ["\t\t\t" + line(item) + ("," if j + 1 < len(pk[n]) else "") for j, item in enumerate(pk[n])]
        out.append("\t\t]" + ("," if i + 1 < len(names) else ""))
    out += ["\t}", "}", ""]
    text = "\n".join(out)

    # The reader cuts comments anywhere, inside strings too.
    body = text.split("\n", 1)[1]
    assert "//" not in body and "/*" not in body
    assert len(descriptions) == 819, len(descriptions)
    return text

def main():
    text = generate()
    target = Path(__file__).resolve().parent.parent / "parameterDescriptions_kx.json"
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        if Path(sys.argv[2]).read_text(encoding="utf-8") != text:
            print("%s is not what the table gives: run %s" % (sys.argv[2], Path(__file__).name), file=sys.stderr)
            return 1
        return 0
    target.write_text(text, encoding="utf-8")
    return 0

if __name__ == "__main__":
    sys.exit(main())
