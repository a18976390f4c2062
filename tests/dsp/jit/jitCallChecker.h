#pragma once

// Enters generated code the way a Win64 caller does and checks that the code kept the convention:
// every callee-saved register (rbx rbp rdi rsi r12-r15 and all 128 bits of xmm6-xmm15) holds a
// pattern before the call and must hold it again afterwards, rsp must come back unchanged, and the
// call is made with rsp 16-byte aligned and 32 bytes of shadow space. A broken rule fails the
// running test at once.
//
// installEntryCaller routes every entry call of every DSP engine through the checker (IJit's entry
// caller), so a test that runs a DSP on the translator checks each block it enters.

#include "dsp/core/jitInterface.h"

#include <asmjit/x86.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>

namespace dsp56k::test
{
	// Everything the Win64 convention preserves: rbx rbp rdi rsi r12-r15, then xmm6-xmm15 (128 bits).
	struct CalleeSaved
	{
		uint64_t gp[8];
		uint64_t xmm[10][2];

		static CalleeSaved pattern()
		{
			CalleeSaved p{};
			for (int i = 0; i < 8; ++i)
				p.gp[i] = 0x1111111111111111ull * static_cast<uint64_t>(i + 1) ^ 0x0123456789abcdefull;
			for (int i = 0; i < 10; ++i)
			{
				p.xmm[i][0] = 0xa5a5000000000000ull | static_cast<uint64_t>(i);
				p.xmm[i][1] = 0x5a5a00000000ff00ull | static_cast<uint64_t>(i);
			}
			return p;
		}
		bool operator==(const CalleeSaved& _o) const { return std::memcmp(this, &_o, sizeof(*this)) == 0; }
	};

	class JitCallChecker
	{
	public:
		using Target = const void*;

		// What one checked call saw. Laid out for the thunk: do not reorder.
		struct Record
		{
			CalleeSaved saved;	 // the caller's registers, restored after the call
			CalleeSaved pattern; // loaded before the call
			CalleeSaved after;	 // found after the call
			uint64_t rspBefore;
			uint64_t rspAfter;
		};

		// Calls the Win64 function _target(_arg0, _arg1) and returns what the registers held after.
		static Record call(Target _target, void* _arg0, uint64_t _arg1)
		{
			Record rec{};
			rec.pattern = CalleeSaved::pattern();
			thunk()(_target, _arg0, _arg1, &rec);
			return rec;
		}

		// Calls and fails the test on any broken rule.
		static void checkedCall(Target _target, void* _arg0, uint64_t _arg1)
		{
			const auto rec = call(_target, _arg0, _arg1);
			if (rec.after == rec.pattern && rec.rspBefore == rec.rspAfter)
				return;
			std::stringstream ss;
			ss << "generated code at " << _target << " broke the Win64 convention:";
			static const char* const names[8] = {"rbx", "rbp", "rdi", "rsi", "r12", "r13", "r14", "r15"};
			for (int i = 0; i < 8; ++i)
			{
				if (rec.after.gp[i] != rec.pattern.gp[i])
					ss << ' ' << names[i];
			}
			for (int i = 0; i < 10; ++i)
			{
				if (std::memcmp(rec.after.xmm[i], rec.pattern.xmm[i], 16) != 0)
					ss << " xmm" << (6 + i);
			}
			if (rec.rspBefore != rec.rspAfter)
				ss << " rsp moved by " << static_cast<int64_t>(rec.rspAfter - rec.rspBefore);
			ADD_FAILURE() << ss.str();
		}

		// IJit's entry caller.
		static void entryCaller(IJit::Entry _entry, IJit* _jit, TWord _pc) { checkedCall(reinterpret_cast<Target>(_entry), _jit, _pc); }

		// Installs the checker as every engine's entry caller while it lives.
		struct Installed
		{
			Installed() { IJit::setEntryCaller(&JitCallChecker::entryCaller); }
			~Installed() { IJit::setEntryCaller(nullptr); }
			Installed(const Installed&) = delete;
			Installed& operator=(const Installed&) = delete;
		};

	private:
		using Thunk = void(__attribute__((ms_abi)) *)(Target, void*, uint64_t, Record*);

		// ms_abi: rcx target, rdx first argument, r8 second argument, r9 the record.
		static Thunk thunk()
		{
			static asmjit::JitRuntime rt;
			static Thunk fn = build(rt);
			return fn;
		}

		static Thunk build(asmjit::JitRuntime& _rt)
		{
			using namespace asmjit::x86;
			static const Gp gps[8] = {rbx, rbp, rdi, rsi, r12, r13, r14, r15};
			constexpr int32_t savedAt = offsetof(Record, saved);
			constexpr int32_t patternAt = offsetof(Record, pattern);
			constexpr int32_t afterAt = offsetof(Record, after);

			asmjit::CodeHolder code;
			code.init(_rt.environment());
			Assembler a(&code);

			const auto store = [&](const Gp& _base, int32_t _at)
			{
				for (int i = 0; i < 8; ++i)
					a.mov(qword_ptr(_base, _at + i * 8), gps[i]);
				for (uint32_t i = 0; i < 10; ++i)
					a.movdqu(xmmword_ptr(_base, _at + 64 + static_cast<int32_t>(i) * 16), xmm(6 + i));
			};
			const auto load = [&](const Gp& _base, int32_t _at)
			{
				for (int i = 0; i < 8; ++i)
					a.mov(gps[i], qword_ptr(_base, _at + i * 8));
				for (uint32_t i = 0; i < 10; ++i)
					a.movdqu(xmm(6 + i), xmmword_ptr(_base, _at + 64 + static_cast<int32_t>(i) * 16));
			};

			// Entered with rsp = 8 mod 16; 40 bytes make it 0 mod 16 at the call, with the shadow
			// space below and the record pointer kept above it.
			a.sub(rsp, 40);
			a.mov(qword_ptr(rsp, 32), r9);
			store(r9, savedAt);
			a.mov(rax, rcx);
			a.mov(rcx, rdx);
			a.mov(rdx, r8);
			a.mov(qword_ptr(r9, offsetof(Record, rspBefore)), rsp);
			load(r9, patternAt);
			a.call(rax);
			a.mov(rax, qword_ptr(rsp, 32));
			a.mov(qword_ptr(rax, offsetof(Record, rspAfter)), rsp);
			store(rax, afterAt);
			load(rax, savedAt);
			a.add(rsp, 40);
			a.ret();

			Thunk fn = nullptr;
			if (_rt.add(&fn, &code) != asmjit::kErrorOk)
				ADD_FAILURE() << "the calling-convention checker could not be placed";
			return fn;
		}
	};
} // namespace dsp56k::test
