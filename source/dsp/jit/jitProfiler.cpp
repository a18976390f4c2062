/*
 * Announces each translated block to the profiling API and writes a text file of its DSP
 * disassembly for the reported line numbers to point into. addBlock does the naming and the line
 * table on the caller's thread, then queues the block's records in a ring guarded by one mutex and
 * two condition variables. A writer thread, running from construction to destruction, takes them
 * out in order and writes the files. The line numbers from lineTable hold only while writeSource
 * prints the same number of lines per record.
 */
#include "dsp/jit/jitProfiler.h"

#include "dsp/core/disassembler.h"
#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"
#include "dsp/core/threadTools.h"
#include "dsp/jit/jitBlockInfo.h"
#include "dsp/jit/jitProfilingApi.h"

#include <cstdio>
#include <fstream>

namespace dsp56k
{
	namespace
	{
		std::filesystem::path defaultFolder()
		{
			return std::filesystem::temp_directory_path() / "OrvekFX" / "profiling_src";
		}
	} // namespace

	JitProfiler::JitProfiler(DSP& _dsp, std::filesystem::path _folder)
		: m_dsp(_dsp), m_folder(_folder.empty() ? defaultFolder() : std::move(_folder))
	{
		std::filesystem::create_directories(m_folder);
		// Started in the body, when every member the thread uses has been initialised.
		m_writer = std::thread([this]() { writeSource(); });
	}

	JitProfiler::~JitProfiler()
	{
		// A job with an empty path ends the writer. It queues behind the earlier jobs, so those
		// are handled before the join returns.
		push(Job{});
		m_writer.join();
	}

	// A block at $100 of 3 words, compilation 2, becomes "$000100-$000102_2"; zero words count as
	// one.
	std::string JitProfiler::blockName(TWord _pc, uint32_t _words, uint32_t _compilation, uint32_t _endReason)
	{
		char name[64];
		std::snprintf(name, sizeof(name), "$%06x-$%06x_%x", _pc, _pc + std::max(_words, 1u) - 1, _compilation);
		std::string s = name;
		if (_endReason == JitBlockInfo::EndReasonLoopEnd)
			s += " L";
		else if (_endReason == JitBlockInfo::EndReasonProgramWrite)
			s += " P";
		return s;
	}

	std::vector<std::pair<uint32_t, uint32_t>> JitProfiler::lineTable(const std::vector<JitProfilingRecord>& _records)
	{
		std::vector<std::pair<uint32_t, uint32_t>> t;
		if (_records.empty())
			return t;
		t.emplace_back(static_cast<uint32_t>(_records.front().beginOffset), 1);
		uint32_t line = 2;
		for (const auto& r : _records)
		{
			t.emplace_back(static_cast<uint32_t>(r.endOffset), line);
			line += r.instructions == 2 ? 2 : 1;
		}
		t.emplace_back(static_cast<uint32_t>(_records.back().endOffset), line);
		return t;
	}

	void JitProfiler::addBlock(JitBlockInfo& _block)
	{
		const uint32_t id = JitProfilingApi::getNewMethodId();
		// Counting per start address keeps a recompiled block from reusing an earlier file name.
		const uint32_t n = ++m_compileCounts[_block.pc];
		const std::string name = blockName(_block.pc, _block.words, n, _block.info.endReason);
		const std::string path = (m_folder / (name + ".asm")).string();

		JitMethodLoad m;
		m.methodId = id;
		m.methodName = name;
		m.loadAddress = reinterpret_cast<const void*>(_block.code);
		m.size = static_cast<uint32_t>(_block.codeBytes);
		m.lineTable = lineTable(_block.profilingRecords);
		m.classFileName = "dsp56k::Jit";
		m.sourceFileName = path;
		JitProfilingApi::notifyMethodLoadFinished(m);

		// Must follow lineTable, since the move takes the records away.
		push(Job{path, std::move(_block.profilingRecords)});
		_block.profilingRecords.clear();
	}

	void JitProfiler::push(Job&& _job)
	{
		std::unique_lock lock(m_mutex);
		m_spaceAvailable.wait(lock, [&] { return m_written - m_read < QueueSize; });
		// The mask works as a modulo only while QueueSize is a power of two.
		m_jobs[m_written & (QueueSize - 1)] = std::move(_job);
		++m_written;
		m_dataAvailable.notify_one();
	}

	JitProfiler::Job JitProfiler::pop()
	{
		std::unique_lock lock(m_mutex);
		m_dataAvailable.wait(lock, [&] { return m_written != m_read; });
		Job job = std::move(m_jobs[m_read & (QueueSize - 1)]);
		++m_read;
		m_spaceAvailable.notify_one();
		return job;
	}

	void JitProfiler::writeSource()
	{
		ThreadTools::raiseThreadNameException("jitSourceWriter");

		const Opcodes opcodes;
		Disassembler disasm(opcodes);
		disasm.addSymbols(m_dsp.memory());
		for (uint32_t i = 0; i < 2; ++i)
		{
			if (auto* p = m_dsp.getPeriph(i))
				p->setSymbols(disasm);
		}

		bool reported = false;
		while (true)
		{
			Job job = pop();
			if (job.path.empty())
				return;

			// A file that cannot be written is skipped: the queue keeps draining, else the DSP
			// thread would block once 128 jobs wait.
			std::ofstream out(job.path, std::ios::out | std::ios::trunc);
			if (!out)
			{
				if (!reported)
					LOG("JIT profiler: cannot write " << job.path << ", its block and any further unwritable ones are skipped");
				reported = true;
				continue;
			}
			out << "<prolog>\n";
			std::string text;
			for (const auto& r : job.records)
			{
				// A negative address marks code without a DSP instruction; only its name is
				// printed.
				if (r.address < 0)
				{
					out << '<' << r.name << ">\n";
					continue;
				}
				text.clear();
				disasm.disassemble(text, r.opcode, r.nextWord, static_cast<TWord>(r.address));
				out << text << '\n';
				// The second instruction's opcode is the first one's next word, one address
				// further on.
				if (r.instructions == 2)
				{
					text.clear();
					disasm.disassemble(text, r.nextWord, 0, static_cast<TWord>(r.address) + 1);
					out << text << '\n';
				}
			}
			out << "<epilog>\n";
		}
	}
} // namespace dsp56k
