// Runs the external 68000 single-step vectors (ORVEK_SHARED_DIR/vectors/m68000) against the core:
// set the initial state, execute one instruction, compare the final registers and the listed
// RAM. Once as a 68000 and once as a 68EC020 (a 68020 with the 68000's 24-bit bus, which the
// vectors' addresses assume). A vector whose opcode has no handler yet counts as "not built";
// any failure among the rest fails the test. Cycle counts and bus activity are not compared.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace cpu68k;

namespace
{
	namespace fs = std::filesystem;

	struct VectorState
	{
		uint32_t regs[19]; // d0-d7, a0-a6, usp, ssp, sr, pc
		uint32_t prefetch[2];
		std::vector<std::pair<uint32_t, uint16_t>> ram; // big-endian words at even addresses
	};

	struct Vector
	{
		std::string name;
		VectorState initial, final;
	};

	enum RegIndex
	{
		vA0 = 8,
		vUsp = 15,
		vSsp = 16,
		vSr = 17,
		vPc = 18,
	};

	// Little-endian reader with bounds checks: a damaged file is reported, never overrun.
	class Reader
	{
	public:
		Reader(const uint8_t* _data, size_t _size) : m_data(_data), m_size(_size) {}
		bool u32(uint32_t& _v)
		{
			if (m_pos + 4 > m_size)
				return false;
			_v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16 |
				 uint32_t(m_data[m_pos + 3]) << 24;
			m_pos += 4;
			return true;
		}
		bool u16(uint16_t& _v)
		{
			if (m_pos + 2 > m_size)
				return false;
			_v = static_cast<uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
			m_pos += 2;
			return true;
		}
		bool bytes(std::string& _s, uint32_t _n)
		{
			if (_n > m_size - m_pos)
				return false;
			_s.assign(reinterpret_cast<const char*>(m_data + m_pos), _n);
			m_pos += _n;
			return true;
		}
		bool seek(size_t _pos)
		{
			if (_pos > m_size)
				return false;
			m_pos = _pos;
			return true;
		}
		size_t pos() const { return m_pos; }

	private:
		const uint8_t* m_data;
		size_t m_size;
		size_t m_pos = 0;
	};

	// Block header: size (from the block's start) and magic.
	bool block(Reader& _r, uint32_t _magic, size_t& _end)
	{
		const size_t start = _r.pos();
		uint32_t size = 0, magic = 0;
		if (!_r.u32(size) || !_r.u32(magic) || magic != _magic || size < 8)
			return false;
		_end = start + size;
		return true;
	}

	bool readState(Reader& _r, VectorState& _s)
	{
		size_t end = 0;
		if (!block(_r, 0x01234567, end))
			return false;
		for (auto& reg : _s.regs)
		{
			if (!_r.u32(reg))
				return false;
		}
		uint32_t count = 0;
		if (!_r.u32(_s.prefetch[0]) || !_r.u32(_s.prefetch[1]) || !_r.u32(count) || count > 0x10000)
			return false;
		_s.ram.resize(count);
		for (auto& w : _s.ram)
		{
			if (!_r.u32(w.first) || !_r.u16(w.second) || w.first >= 0x1000000)
				return false;
		}
		return _r.seek(end);
	}

	bool readVectors(const fs::path& _file, std::vector<Vector>& _out, std::string& _error)
	{
		std::ifstream in(_file, std::ios::binary);
		const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		Reader r(data.data(), data.size());
		uint32_t magic = 0, count = 0;
		if (!r.u32(magic) || magic != 0x1A3F5D71 || !r.u32(count))
		{
			_error = "bad file header";
			return false;
		}
		_out.clear();
		_out.reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			Vector v;
			size_t testEnd = 0, nameEnd = 0;
			uint32_t len = 0;
			if (!block(r, 0xABC12367, testEnd) || !block(r, 0x89ABCDEF, nameEnd) || !r.u32(len) || !r.bytes(v.name, len) ||
				!r.seek(nameEnd) || !readState(r, v.initial) || !readState(r, v.final) || !r.seek(testEnd))
			{
				_error = "damaged test " + std::to_string(i);
				return false;
			}
			_out.push_back(std::move(v));
		}
		return true;
	}

	// Flags the 68000 leaves undefined, as the producing emulator left them: not compared.
	uint32_t undefinedFlags(const std::string& _file, const Vector& _v)
	{
		if (_file == "ABCD" || _file == "SBCD" || _file == "NBCD")
			return 0x0A; // N, V
		if (_file == "CHK")
			return 0x08; // N
		if ((_file == "DIVS" || _file == "DIVU") && (_v.final.regs[vSr] & 0x02))
			return 0x0D; // overflow: N, Z, C
		return 0;
	}

	// Categories of vectors that cannot apply to a 68020-class model, with the reason. Applied
	// to the 68EC020 run only; decided from the vector's instruction, never from its outcome.
	struct Category
	{
		const char* name;
		bool (*applies)(const std::string& _file, const Vector& _v);
	};

	bool setsM(uint32_t _value)
	{
		return (_value & 0x5000) != 0; // M or T0, which exist from the 68020 on
	}

	const Category g_68020Categories[] = {
		// The brief extension word's bits 10-8 are ignored by the 68000; a 68020 reads them as the
		// index scale and the full-format flag. The vectors' extension words are random, so those
		// bits are set in seven of eight indexed vectors: the whole mode is left out.
		{"indexed addressing", [](const std::string&, const Vector& _v) { return _v.name.find("Xn)") != std::string::npos; }},
		// Displacement byte 0xFF selects a 32-bit displacement from the 68020 on.
		{"Bcc/BSR with displacement byte 0xFF",
		 [](const std::string& _f, const Vector& _v) { return (_f == "Bcc" || _f == "BSR") && (_v.initial.prefetch[0] & 0xFF) == 0xFF; }},
		// MOVE from SR is privileged from the 68010 on.
		{"MOVE from SR in user mode",
		 [](const std::string& _f, const Vector& _v) { return _f == "MOVEfromSR" && !(_v.initial.regs[vSr] & 0x2000); }},
		// SR bits 12 (M) and 14 (T0) exist from the 68020 on: an SR write that sets them switches
		// to the master stack or keeps T0. The immediate forms are decided by their immediate, MOVE
		// to SR from Dn by the register; its memory sources are not known before execution.
		{"SR write that sets M or T0",
		 [](const std::string& _f, const Vector& _v)
		 {
			 if (_f == "MOVEtoSR")
			 {
				 const uint32_t opcode = _v.initial.prefetch[0];
				 if ((opcode & 0x38) == 0)
					 return setsM(_v.initial.regs[opcode & 7]);
				 if ((opcode & 0x3F) == 0x3C)
					 return setsM(_v.initial.prefetch[1]);
				 return true;
			 }
			 return (_f == "ORItoSR" || _f == "EORItoSR" || _f == "STOP") && setsM(_v.initial.prefetch[1]);
		 }},
		// CHK out of bounds stacks a format-2 frame (12 bytes, with the instruction's address) from
		// the 68020 on, where the 68000 stacks 6 bytes. The vectors list the memory an instruction
		// reads, so those that take the exception are the ones whose RAM holds the CHK vector.
		{"CHK taking the exception",
		 [](const std::string& _f, const Vector& _v)
		 {
			 return _f == "CHK" && std::any_of(_v.initial.ram.begin(), _v.initial.ram.end(),
											   [](const std::pair<uint32_t, uint16_t>& _w) { return _w.first == 4 * 6; });
		 }},
	};

	// 16 MB of RAM that remembers which bytes a vector touched, so that the next one starts clean.
	class VectorRam : public cpu68kTest::FlatRamMc68k
	{
	public:
		VectorRam() : FlatRamMc68k(24) {}
		void write8(uint32_t _addr, uint8_t _val) override
		{
			touched.push_back(_addr & 0xFFFFFF);
			FlatRamMc68k::write8(_addr, _val);
		}
		void write16(uint32_t _addr, uint16_t _val) override
		{
			write8(_addr, static_cast<uint8_t>(_val >> 8));
			write8(_addr + 1, static_cast<uint8_t>(_val));
		}
		void clean()
		{
			for (const uint32_t a : touched)
				ram()[a] = 0;
			touched.clear();
		}
		std::vector<uint32_t> touched;
	};

	struct FileResult
	{
		std::string file;
		uint32_t pass = 0, fail = 0, skip = 0, notBuilt = 0;
		std::vector<std::string> skipsByCategory;
		std::vector<std::string> failures; // the first few
		std::string error;
	};

	std::string hex(uint32_t _v)
	{
		std::ostringstream s;
		s << std::hex << std::uppercase << _v;
		return s.str();
	}

	// Runs one vector; returns an empty string on success, else what differs.
	std::string runVector(VectorRam& _mc, uint32_t _model, const std::string& _file, const Vector& _v)
	{
		auto& cpu = _mc.cpu();
		setCpuType(cpu, _model);
		cpu.sFlag = cpu.mFlag = 0;
		cpu.stopped = cpu.intLevel = cpu.nmiPending = cpu.resetCyclesPending = cpu.vbr = 0;
		for (int i = 0; i < 15; ++i)
			cpu.regs[i] = _v.initial.regs[i];
		cpu.regs[15] = _v.initial.regs[vUsp];
		cpu.stackBank[4] = _v.initial.regs[vSsp];
		cpu.stackBank[6] = 0;
		setSr(cpu, _v.initial.regs[vSr]);
		cpu.pc = _v.initial.regs[vPc] - 4; // the vectors' pc is the opcode's address + 4

		for (const auto& w : _v.initial.ram)
			_mc.FlatRamMc68k::write16(w.first, w.second);

		execute(cpu, 1);

		std::ostringstream diff;
		const char* names[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "a0", "a1", "a2", "a3", "a4", "a5", "a6"};
		for (int i = 0; i < 15; ++i)
		{
			if (cpu.regs[i] != _v.final.regs[i])
				diff << names[i] << " " << hex(cpu.regs[i]) << "!=" << hex(_v.final.regs[i]) << " ";
		}
		if (getReg(cpu, regUsp) != _v.final.regs[vUsp])
			diff << "usp " << hex(getReg(cpu, regUsp)) << "!=" << hex(_v.final.regs[vUsp]) << " ";
		if (getReg(cpu, regIsp) != _v.final.regs[vSsp])
			diff << "ssp " << hex(getReg(cpu, regIsp)) << "!=" << hex(_v.final.regs[vSsp]) << " ";
		const uint32_t srMask = 0xFFFF & ~undefinedFlags(_file, _v);
		if ((getSr(cpu) & srMask) != (_v.final.regs[vSr] & srMask))
			diff << "sr " << hex(getSr(cpu)) << "!=" << hex(_v.final.regs[vSr]) << " ";
		// STOP leaves the prefetch unrefilled; every other instruction ends with two words fetched.
		const uint32_t prefetchAhead = _file == "STOP" ? 0 : 4;
		if (cpu.pc + prefetchAhead != _v.final.regs[vPc])
			diff << "pc " << hex(cpu.pc + prefetchAhead) << "!=" << hex(_v.final.regs[vPc]) << " ";
		for (const auto& w : _v.final.ram)
		{
			const uint16_t got = _mc.peek16(w.first);
			if (got != w.second)
				diff << "ram[" << hex(w.first) << "] " << hex(got) << "!=" << hex(w.second) << " ";
		}

		_mc.clean();
		for (const auto& w : _v.initial.ram)
			_mc.FlatRamMc68k::write16(w.first, 0);
		return diff.str();
	}

	std::vector<fs::path> vectorFiles(const fs::path& _dir)
	{
		std::vector<fs::path> files;
		for (const auto& e : fs::directory_iterator(_dir))
		{
			if (e.is_regular_file() && e.path().string().size() > 9 &&
				e.path().string().compare(e.path().string().size() - 9, 9, ".json.bin") == 0)
				files.push_back(e.path());
		}
		std::sort(files.begin(), files.end());
		return files;
	}

	std::string instructionName(const fs::path& _p)
	{
		std::string n = _p.filename().string();
		return n.substr(0, n.size() - 9); // without ".json.bin"
	}

	void runAll(uint32_t _model, const char* _modelName, bool _useCategories)
	{
		const fs::path dir = fs::path(ORVEK_SHARED_DIR) / "vectors" / "m68000" / "v1";
		if (!fs::is_directory(dir))
			GTEST_SKIP() << "no 68000 vectors at " << dir.string();

		VectorRam mc;
		std::vector<FileResult> results;
		std::vector<Vector> vectors;
		uint32_t totalPass = 0, totalFail = 0, totalSkip = 0, totalNotBuilt = 0;

		for (const auto& path : vectorFiles(dir))
		{
			FileResult fr;
			fr.file = instructionName(path);
			if (!readVectors(path, vectors, fr.error))
			{
				++fr.fail;
				results.push_back(fr);
				continue;
			}
			for (const auto& v : vectors)
			{
				const uint16_t opcode = static_cast<uint16_t>(v.initial.prefetch[0]);
				if (opcodeHandlers[opcode] == &op_Illegal)
				{
					++fr.notBuilt;
					continue;
				}
				const Category* category = nullptr;
				if (_useCategories)
				{
					for (const auto& c : g_68020Categories)
					{
						if (c.applies(fr.file, v))
						{
							category = &c;
							break;
						}
					}
				}
				if (category)
				{
					++fr.skip;
					if (std::find(fr.skipsByCategory.begin(), fr.skipsByCategory.end(), category->name) == fr.skipsByCategory.end())
						fr.skipsByCategory.push_back(category->name);
					continue;
				}
				const std::string diff = runVector(mc, _model, fr.file, v);
				if (diff.empty())
					++fr.pass;
				else
				{
					++fr.fail;
					if (fr.failures.size() < 3)
						fr.failures.push_back(v.name + ": " + diff);
				}
			}
			results.push_back(fr);
		}

		std::ostringstream report;
		report << "68000 single-step vectors on the " << _modelName << ":\n";
		for (const auto& r : results)
		{
			totalPass += r.pass;
			totalFail += r.fail;
			totalSkip += r.skip;
			totalNotBuilt += r.notBuilt;
			report << "  " << std::left << std::setw(14) << r.file;
			if (!r.error.empty())
				report << " unreadable: " << r.error;
			else if (r.pass + r.fail + r.skip == 0)
				report << " not built";
			else
			{
				report << " pass " << r.pass << ", fail " << r.fail << ", skip " << r.skip;
				if (r.notBuilt)
					report << ", not built " << r.notBuilt;
				for (const auto& c : r.skipsByCategory)
					report << " [" << c << "]";
			}
			report << "\n";
			for (const auto& f : r.failures)
				report << "      " << f << "\n";
		}
		report << "  total: pass " << totalPass << ", fail " << totalFail << ", skip " << totalSkip << ", not built " << totalNotBuilt
			   << " of " << (totalPass + totalFail + totalSkip + totalNotBuilt) << " vectors in " << results.size() << " files\n";
		std::cout << report.str();

		EXPECT_GT(results.size(), 0u);
		EXPECT_EQ(totalFail, 0u) << "vectors of built instructions failed on the " << _modelName;
	}
} // namespace

TEST(SingleStepVectors, As68000)
{
	runAll(model68000, "68000", false);
}

TEST(SingleStepVectors, As68EC020)
{
	runAll(model68EC020, "68EC020", true);
}
