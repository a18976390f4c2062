#include "dsp/jit/jitHostCall.h"

#include "dsp/jit/jitBlockBuilder.h"
#include "dsp/jit/jitDspValue.h"
#include "dsp/jit/jitEmitContext.h"
#include "dsp/jit/jitTempRegs.h"

#include <array>
#include <optional>
#include <vector>

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	JitCallArg::JitCallArg(DspValue& _value)
	{
		if (_value.isConstant())
			m_constant = _value.getImmediate();
		else
			m_reg = _value.get().r64();
	}

	namespace jitHostCall
	{
		void placeArguments(x86::Builder& _b, const x86::Gp* _destinations, const Placed* _args, size_t _count)
		{
			struct Move
			{
				x86::Gp dst;
				JitCallArg src;
				uint32_t bits;
			};
			std::vector<Move> pending;
			for (size_t i = 0; i < _count; ++i)
			{
				if (!_args[i].source.isRegister() || _args[i].source.reg().id() != _destinations[i].id())
					pending.push_back({_destinations[i], _args[i].source, _args[i].bits});
			}

			const auto isSource = [&](const x86::Gp& _r, size_t _except)
			{
				for (size_t i = 0; i < pending.size(); ++i)
				{
					if (i != _except && pending[i].src.isRegister() && pending[i].src.reg().id() == _r.id())
						return true;
				}
				return false;
			};

			while (!pending.empty())
			{
				// A move whose destination no other move still reads.
				size_t next = pending.size();
				for (size_t i = 0; i < pending.size() && next == pending.size(); ++i)
				{
					if (!isSource(pending[i].dst, i))
						next = i;
				}
				if (next < pending.size())
				{
					const auto& m = pending[next];
					if (m.src.isRegister())
					{
						if (m.bits == 64)
							_b.mov(m.dst, m.src.reg());
						else
							_b.mov(m.dst.r32(), m.src.reg().r32());
					}
					else if (m.bits == 64)
					{
						_b.mov(m.dst, asmjit::imm(m.src.constant()));
					}
					else
					{
						_b.mov(m.dst.r32(), asmjit::imm(static_cast<uint32_t>(m.src.constant())));
					}
					pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(next));
					continue;
				}

				// Every destination is still read: the sources form a cycle. An exchange settles one
				// move; its destination's old value, now in its source register, is read from there.
				const auto m = pending.front();
				_b.xchg(m.dst, m.src.reg());
				pending.erase(pending.begin());
				for (auto& p : pending)
				{
					if (p.src.isRegister() && p.src.reg().id() == m.dst.id())
						p.src = JitCallArg(m.src.reg());
				}
			}
		}

		void emitWin64(JitEmitContext& _ctx, const void* _function, const Placed* _args, size_t _count)
		{
			static const std::array<x86::Gp, 4> destinations = {x86::rcx, x86::rdx, x86::r8, x86::r9};
			// Each argument register the block holds keeps its value across the call, and the
			// volatile savers leave it to its holder. Destroyed in reverse order.
			std::array<std::optional<JitCallArgReg>, 4> held;
			for (size_t i = 0; i < _count; ++i)
				held[i].emplace(_ctx, static_cast<uint32_t>(i));

			auto& b = _ctx.builder();
			_ctx.stack().callWithSavedRegs(
				[&]()
				{
					placeArguments(b, destinations.data(), _args, _count);
					b.call(asmjit::imm(_function));
				});
		}

#if !defined(_WIN32)
		void emitHost(JitBlockBuilder& _builder, JitCallerSave _callerSave, const void* _function, const Placed* _args, size_t _count)
		{
			// Besides Win64's volatile registers (which callWithSavedRegs saves) the callee may
			// change rsi, rdi and every XMM register, and rcx, which no saver covers. Those the
			// block holds are saved around the call. The block's caller keeps its own values in rsi,
			// rdi and xmm6-xmm15 as well: a block that goes round inside itself (a polling loop)
			// saves them for a call it makes on every pass at entry, once for all its passes; any
			// other block, and a call rarely taken (_callerSave), around each call, as a Win64
			// function would, so that such a call costs the block nothing at entry.
			static const std::array<x86::Gp, 4> destinations = {x86::rdi, x86::rsi, x86::rdx, x86::rcx};
			auto& b = _builder.builder();
			auto& stack = _builder.stack();
			auto& cache = _builder.cache();
			const bool atEntry = _callerSave == JitCallerSave::AtEntryWhenLooping && _builder.loopsOnItself();
			std::vector<x86::Reg> saved;
			const auto push = [&](const x86::Reg& _r)
			{
				if (_r.isGp())
					stack.pushGp(_r.as<x86::Gp>());
				else
					stack.pushXmm(_r.as<x86::Xmm>());
				saved.push_back(_r);
			};
			const auto saveCallers = [&](const x86::Reg& _r)
			{
				if (atEntry)
					stack.setUsed(_r);
				if (!atEntry || cache.isHostRegInUse(_r))
					push(_r);
			};
			if (cache.isHostRegInUse(x86::rcx))
				push(x86::rcx);
			for (const auto& r : {x86::rsi, x86::rdi})
				saveCallers(r);
			for (uint32_t i = 6; i < 16; ++i)
				saveCallers(x86::xmm(i));

			stack.callWithSavedRegs(
				[&]()
				{
					placeArguments(b, destinations.data(), _args, _count);
					b.call(asmjit::imm(_function));
				});

			for (auto it = saved.rbegin(); it != saved.rend(); ++it)
				stack.pop(*it);
		}
#endif
	} // namespace jitHostCall
} // namespace dsp56k
