#pragma once

// Reports every compiled block to an attached JIT profiler (JitProfilingApi) as a method with a
// line table, and writes the block's DSP instructions as a source text: one ".asm" file per block
// in a folder "profiling_src" under the user's temporary directory (never the host's working
// directory). The Jit makes one only while a profiler is attached.
//
// Threads: addBlock runs on the DSP thread and hands the text to the writer thread
// "jitSourceWriter" through a queue of 128 jobs; it blocks only while 128 jobs wait. The writer
// disassembles with its own decoder and keeps draining the queue when a file cannot be written
// (logged once). The destructor lets the writer finish every queued job, then joins it.

#include "dsp/core/types.h"
#include "dsp/jit/jitProfilingRecord.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dsp56k
{
	class DSP;
	struct JitBlockInfo;

	class JitProfiler
	{
	public:
		static constexpr uint32_t QueueSize = 128;

		// _folder empty: "profiling_src" under the temporary directory. Throws the file-system
		// error when the folder cannot be created.
		explicit JitProfiler(DSP& _dsp, std::filesystem::path _folder = {});
		~JitProfiler();

		JitProfiler(const JitProfiler&) = delete;
		JitProfiler& operator=(const JitProfiler&) = delete;

		// A block whose code was just placed; its profiling records move into the job.
		void addBlock(JitBlockInfo& _block);

		const std::filesystem::path& folder() const { return m_folder; }
		// "$pppppp-$eeeeee_n", " L" for a block that ends at a loop end, " P" for one that writes P.
		static std::string blockName(TWord _pc, uint32_t _words, uint32_t _compilation, uint32_t _endReason);
		// The line table sent with the block: (begin of the first record, 1), (end of each record,
		// its line), (end of the last record, the line after it).
		static std::vector<std::pair<uint32_t, uint32_t>> lineTable(const std::vector<JitProfilingRecord>& _records);

	private:
		struct Job
		{
			std::string path; // empty: stop
			std::vector<JitProfilingRecord> records;
		};

		void push(Job&& _job);
		Job pop();
		void writeSource();

		DSP& m_dsp;
		std::map<uint32_t, uint32_t> m_compileCounts;
		std::array<Job, QueueSize> m_jobs;
		uint64_t m_written = 0;
		uint64_t m_read = 0;
		std::mutex m_mutex;
		std::condition_variable m_dataAvailable;
		std::condition_variable m_spaceAvailable;
		std::filesystem::path m_folder;
		std::thread m_writer;
	};
} // namespace dsp56k
