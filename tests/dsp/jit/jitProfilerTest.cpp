#include "dsp/jit/jitProfiler.h"
#include "dsp/jit/jitProfilingApi.h"
#include "jitDspFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

// The profiler exists only while a profiler is attached; it names every compilation of a block
// apart, writes one source text per block into a folder under the temporary directory, and never
// stops draining its queue.

namespace dsp56k::test
{
	namespace
	{
		// TMPDIR pointed at a folder of the test's own for its lifetime.
		struct PrivateTemp
		{
			std::filesystem::path dir;
			std::string old;
			bool had = false;
			PrivateTemp()
			{
				dir = std::filesystem::temp_directory_path() / ("orvekJitProfiler" + std::to_string(::getpid()));
				std::filesystem::remove_all(dir);
				std::filesystem::create_directories(dir);
				if (const char* t = std::getenv("TMPDIR"))
				{
					old = t;
					had = true;
				}
				::setenv("TMPDIR", dir.c_str(), 1);
			}
			~PrivateTemp()
			{
				if (had)
					::setenv("TMPDIR", old.c_str(), 1);
				else
					::unsetenv("TMPDIR");
				std::filesystem::remove_all(dir);
			}
		};

		struct Attached
		{
			std::vector<JitMethodLoad> methods;
			Attached()
			{
				JitProfilingApi::attach([this](const JitMethodLoad& _m) { methods.push_back(_m); });
			}
			~Attached() { JitProfilingApi::attach({}); }
		};

		std::vector<std::string> lines(const std::filesystem::path& _file)
		{
			std::ifstream in(_file);
			std::vector<std::string> l;
			for (std::string s; std::getline(in, s);)
				l.push_back(s);
			return l;
		}
	} // namespace

	TEST(JitProfiler, existsOnlyWhileAProfilerIsAttached)
	{
		{
			JitDsp d;
			EXPECT_FALSE(d.jit().hasProfiler());
		}
		PrivateTemp temp;
		Attached attached;
		JitDsp d;
		ASSERT_TRUE(d.jit().hasProfiler());
		// Under the user's temporary directory, not the working directory.
		const auto folder = d.jit().getProfiler()->folder();
		EXPECT_EQ(temp.dir / "OrvekFX" / "profiling_src", folder);
		EXPECT_TRUE(std::filesystem::is_directory(folder));
	}

	// Three compilations of one address are three methods and three files; a block that ends at a
	// loop end is marked " L" and lists the loop region; a REP lists the instruction it repeats.
	TEST(JitProfiler, namesEveryCompilationAndWritesItsSource)
	{
		PrivateTemp temp;
		Attached attached;
		std::filesystem::path folder;
		{
			JitDsp d;
			folder = d.jit().getProfiler()->folder();
			const TWord rep3 = encode(Rep_xxx, {{Field_iiiiiiii, 3}});
			const TWord clrA = 0x200013;
			// $100: DO #2,$104 / $102: CLR A / $103: REP #3 / $104: CLR A / $105 ...
			d.put(0x100, {encode(Do_xxx, {{Field_iiiiiiii, 2}}), 0x104, clrA, rep3, clrA, 0});
			d.jit().getVolatileP().insert(0x105);
			d.dsp->reg.pc = 0x100;
			ASSERT_TRUE(d.runUntil(0x105, 8));
			for (int i = 0; i < 2; ++i)
			{
				d.dsp->invalidateOpCache(0x102);
				d.dsp->reg.pc = 0x100;
				ASSERT_TRUE(d.runUntil(0x105, 8));
			}
		}

		std::vector<std::string> names;
		for (const auto& m : attached.methods)
			names.push_back(m.methodName);
		for (const char* n : {"$000102-$000104_1 L", "$000102-$000104_2 L", "$000102-$000104_3 L"})
		{
			EXPECT_NE(names.end(), std::find(names.begin(), names.end(), n)) << n;
			const auto text = lines(folder / (std::string(n) + ".asm"));
			ASSERT_FALSE(text.empty()) << n;
			EXPECT_EQ("<prolog>", text.front());
			EXPECT_EQ("<epilog>", text.back());
			EXPECT_NE(text.end(), std::find(text.begin(), text.end(), "<loop>")) << n;
		}
		// The REP record: the REP line, then the repeated CLR.
		const auto text = lines(folder / "$000102-$000104_1 L.asm");
		const auto rep = std::find_if(text.begin(), text.end(), [](const std::string& _l) { return _l.find("rep") != std::string::npos; });
		ASSERT_NE(text.end(), rep);
		ASSERT_NE(text.end(), rep + 1);
		EXPECT_NE(std::string::npos, (rep + 1)->find("clr")) << *(rep + 1);

		const auto& m = attached.methods.front();
		EXPECT_EQ("dsp56k::Jit", m.classFileName);
		EXPECT_NE(nullptr, m.loadAddress);
		EXPECT_GT(m.size, 0u);
	}

	// With its folder gone no file can be opened: the writer goes on taking jobs, so the DSP
	// thread never blocks on a full queue, and the profiler shuts down.
	TEST(JitProfiler, keepsDrainingWhenAFileCannotBeOpened)
	{
		PrivateTemp temp;
		JitDsp d;
		CapturedLog log;
		const auto folder = temp.dir / "gone";
		{
			JitProfiler profiler(*d.dsp, folder);
			std::filesystem::remove_all(folder);
			JitBlockInfo block;
			for (uint32_t i = 0; i < 3 * JitProfiler::QueueSize; ++i)
			{
				block.pc = i;
				block.words = 1;
				JitProfilingRecord r;
				r.address = static_cast<int32_t>(i);
				block.profilingRecords.push_back(r);
				profiler.addBlock(block);
			}
		}
		EXPECT_FALSE(std::filesystem::exists(folder));
		EXPECT_EQ(1u, log.count("cannot write"));
	}
} // namespace dsp56k::test
