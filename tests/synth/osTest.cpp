/*
 * Tests the file and path helpers against real folders, and the module path from inside shared
 * objects loaded at run time. Where a module lives depends on which binary the calling code
 * belongs to, so Probe loads one and calls the functions it exports. Tests that need files create
 * them in a fresh temporary folder, or beside the probe bundle and remove them afterwards. Text
 * conversions and the floating-point mode are checked directly.
 */
#include "synth/os.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <xmmintrin.h>

namespace synthLib
{
	namespace fs = std::filesystem;

	namespace
	{
		// The probe module loaded from its fake bundle; calls go into code that lives there.
		class Probe
		{
		public:
			// RTLD_NOW resolves all functions at once, so a missing one fails here and not in a
			// later call. After a failed load the pointers stay null and loaded returns false.
			explicit Probe(const char* _path) : m_handle(dlopen(_path, RTLD_NOW | RTLD_LOCAL))
			{
				if (!m_handle)
					return;
				m_modulePath = reinterpret_cast<ModulePathFn>(dlsym(m_handle, "orvekProbeModulePath"));
				m_findRom = reinterpret_cast<FindRomFn>(dlsym(m_handle, "orvekProbeFindRom"));
				m_findFile = reinterpret_cast<FindFileFn>(dlsym(m_handle, "orvekProbeFindFile"));
			}
			~Probe()
			{
				if (m_handle)
					dlclose(m_handle);
			}

			// Has to be true before any call below, as those use the pointers without a check.
			bool loaded() const { return m_handle && m_modulePath && m_findRom && m_findFile; }

			std::string modulePath(bool _strip) const
			{
				// The probe cuts longer text to the buffer and always ends it with a zero, so it
				// can be returned as a string.
				char buf[4096];
				m_modulePath(_strip ? 1 : 0, buf, sizeof(buf));
				return buf;
			}
			std::string findRom(unsigned long _min, unsigned long _max) const
			{
				char buf[4096];
				m_findRom(_min, _max, buf, sizeof(buf));
				return buf;
			}
			std::string findFile(const char* _ext, unsigned long _min, unsigned long _max) const
			{
				char buf[4096];
				m_findFile(_ext, _min, _max, buf, sizeof(buf));
				return buf;
			}

		private:
			using ModulePathFn = int (*)(int, char*, int);
			using FindRomFn = int (*)(unsigned long, unsigned long, char*, int);
			using FindFileFn = int (*)(const char*, unsigned long, unsigned long, char*, int);

			void* m_handle;
			ModulePathFn m_modulePath = nullptr;
			FindRomFn m_findRom = nullptr;
			FindFileFn m_findFile = nullptr;
		};

		// Resolves links, so that the text can be compared with the real location of the module,
		// and adds the slash that module paths end with. Throws if the folder does not exist.
		std::string canonicalFolder(const std::string& _p)
		{
			return fs::canonical(_p).string() + "/";
		}

		// Only the size matters to the searches, so the content is filler; size 0 still creates
		// the file.
		void writeBytes(const fs::path& _file, size_t _size)
		{
			std::ofstream f(_file, std::ios::binary);
			const std::vector<char> data(_size, 'x');
			f.write(data.data(), static_cast<std::streamsize>(data.size()));
		}

		// A fresh folder per test case, removed afterwards.
		class TempFolder
		{
		public:
			// Works only inside a running test, because the name is built from the current suite
			// and test. The process id keeps parallel runs apart, and a folder left under the same
			// name is cleared first.
			TempFolder()
			{
				const auto* info = testing::UnitTest::GetInstance()->current_test_info();
				m_path = fs::temp_directory_path() /
						 (std::string("orvekSynth_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
				fs::remove_all(m_path);
				fs::create_directories(m_path);
			}
			~TempFolder() { fs::remove_all(m_path); }
			const fs::path& path() const { return m_path; }
			std::string str() const { return m_path.string(); }

		private:
			fs::path m_path;
		};
	} // namespace

	TEST(ModulePath, FromInsideABundleAndAPlainModule)
	{
		const std::string tree = canonicalFolder(ORVEK_PROBE_TREE);
		{
			Probe probe(ORVEK_PROBE_BUNDLE_MODULE);
			ASSERT_TRUE(probe.loaded()) << dlerror();
			// Stripping gives the folder that holds the bundle, without it the folder of the
			// binary itself. A module outside any bundle gives the same folder both ways.
			EXPECT_EQ(probe.modulePath(true), tree);
			EXPECT_EQ(probe.modulePath(false), tree + "Probe.vst3/Contents/x86_64-linux/");
		}
		{
			Probe probe(ORVEK_PROBE_PLAIN_MODULE);
			ASSERT_TRUE(probe.loaded()) << dlerror();
			EXPECT_EQ(probe.modulePath(true), tree + "plain/");
			EXPECT_EQ(probe.modulePath(false), tree + "plain/");
		}

		// Seen from the test program itself, the module is the program.
		const auto own = getModulePath(true);
		ASSERT_FALSE(own.empty());
		EXPECT_EQ(own.back(), '/');
		EXPECT_TRUE(fs::exists(own + "synthTests"));
	}

	TEST(ModulePath, StripBundleSuffix)
	{
		struct Case
		{
			const char* path;
			const char* extension;
			char separator;
			const char* expected;
		};
		// Everything from the extension on goes, but only where a separator follows it: in the
		// second path the final .vst3 ends the file name and does not count. With nested bundles
		// the last one is cut, so A.vst3 stays. A folder named just .vst3 is no bundle, and a path
		// with the other separator is left alone.
		const Case cases[] = {
			{"/p/Synth.vst3/Contents/x86_64-linux/Synth.so", ".vst3", '/', "/p/Synth"},
			{"C:\\p\\Synth.vst3\\Contents\\x86_64-win\\Synth.vst3", ".vst3", '\\', "C:\\p\\Synth"},
			{"/p/X.clap/Contents/x86_64-linux/X.so", ".clap", '/', "/p/X"},
			{"/p/X.component/Contents/MacOS/X", ".component", '/', "/p/X"},
			{"D:/a/.vst3/b.dll", ".vst3", '/', "D:/a/.vst3/b.dll"},
			{".vst3/b.so", ".vst3", '/', ".vst3/b.so"},
			{"/p/Synth.vst3/Contents/x86_64-linux/Synth.so", ".vst3", '\\', "/p/Synth.vst3/Contents/x86_64-linux/Synth.so"},
			{"/p/Synth.so", ".vst", '/', "/p/Synth.so"},
			{"/a/A.vst3/B.vst3/c.so", ".vst3", '/', "/a/A.vst3/B"},
		};
		for (const auto& c : cases)
		{
			std::string p = c.path;
			stripBundleSuffix(p, c.extension, c.separator);
			EXPECT_EQ(p, c.expected) << c.path;
		}
	}

	TEST(FileHelpers, PathAndExtensionText)
	{
		// An empty path stays empty; with a slash added it would name the root folder. Either kind
		// of slash at the end is enough.
		EXPECT_EQ(validatePath(""), "");
		EXPECT_EQ(validatePath("a"), "a/");
		EXPECT_EQ(validatePath("a/"), "a/");
		EXPECT_EQ(validatePath("a\\"), "a\\");

		EXPECT_TRUE(hasExtension("ROM.BIN", ".bin"));
		EXPECT_FALSE(hasExtension("rom.bin.bak", ".bin"));
		// The comparison is one of text endings and may reach across a slash; case does not matter
		// to it, while getExtension keeps the case it finds.
		EXPECT_TRUE(hasExtension("/x.d/rom", ".d/rom"));
		EXPECT_FALSE(hasExtension("/x.d/rom", ".bin"));
		EXPECT_EQ(getExtension("noext"), "");
		EXPECT_EQ(getExtension("a.MiD"), ".MiD");
		EXPECT_EQ(lowercase("AbC.MID"), "abc.mid");

		const auto cwd = getCurrentDirectory();
		EXPECT_EQ(cwd, fs::current_path().string());
	}

	TEST(FileHelpers, FindFilesBySize)
	{
		TempFolder dir;
		// One byte below, exactly at and one byte above 524288, to catch a bound that is off by
		// one.
		writeBytes(dir.path() / "a.bin", 524287);
		writeBytes(dir.path() / "b.BIN", 524288);
		writeBytes(dir.path() / "c.bin", 524289);
		writeBytes(dir.path() / "empty.mid", 0);
		writeBytes(dir.path() / "big.mid", 307201);
		fs::create_directory(dir.path() / "folder.bin");

		std::vector<std::string> found;
		EXPECT_TRUE(findFiles(found, dir.str(), ".bin", 524288, 524288));
		ASSERT_EQ(found.size(), 1u);
		EXPECT_EQ(fs::path(found[0]).filename(), "b.BIN");

		found.clear();
		// A maximum of 0 means no upper limit, so the exact and the larger file match. The minimum
		// still applies and keeps the folder out.
		EXPECT_TRUE(findFiles(found, dir.str(), ".bin", 524288, 0));
		EXPECT_EQ(found.size(), 2u);

		found.clear();
		EXPECT_TRUE(findFiles(found, dir.str(), ".bin", 0, 0)) << "without bounds the folder matches too";
		// The three files and the folder, whose name ends in .bin as well.
		EXPECT_EQ(found.size(), 4u);

		// The empty file passes a minimum of 0, while the other is one byte over the maximum. With
		// a minimum of 1 neither fits.
		EXPECT_EQ(fs::path(findFileInFolder(dir.str(), ".mid", 0, 307200)).filename(), "empty.mid");
		EXPECT_EQ(findFileInFolder(dir.str(), ".mid", 1, 307200), "");

		found.clear();
		EXPECT_FALSE(findFiles(found, dir.str() + "/missing", ".bin", 0, 0));

		std::vector<std::string> entries;
		EXPECT_TRUE(getDirectoryEntries(entries, dir.str()));
		// Five files and one folder; the entries for the folder itself and its parent are not
		// listed.
		EXPECT_EQ(entries.size(), 6u);
		EXPECT_FALSE(getDirectoryEntries(entries, dir.str() + "/missing"));
	}

	TEST(FileHelpers, FindRomBesideTheBundleThenInTheModuleFolder)
	{
		Probe probe(ORVEK_PROBE_BUNDLE_MODULE);
		ASSERT_TRUE(probe.loaded()) << dlerror();

		const fs::path tree = fs::canonical(ORVEK_PROBE_TREE);
		const fs::path moduleDir = tree / "Probe.vst3/Contents/x86_64-linux";
		const fs::path small = tree / "small.bin", exact = tree / "rom.bin", inner = moduleDir / "inner.bin";
		// Declared before the files are written, so they are removed on every way out of the test.
		// The probe tree outlives the test, and a file left there would change what the next run
		// finds. Removing one that was never written does no harm.
		struct Cleanup
		{
			std::vector<fs::path> files;
			~Cleanup()
			{
				for (const auto& f : files)
					fs::remove(f);
			}
		} cleanup{{small, exact, inner}};

		// Nothing of this size may be in the tree yet, or the steps below would prove nothing.
		EXPECT_EQ(probe.findRom(524288, 524288), "");

		writeBytes(small, 524287);
		writeBytes(inner, 524288);
		EXPECT_EQ(probe.findRom(524288, 524288), inner.string()) << "nothing beside the bundle: the module's own folder";
		EXPECT_EQ(probe.findFile(".bin", 524288, 524288), "") << "findFile looks only beside the bundle";

		writeBytes(exact, 524288);
		// Both places now hold a file of the right size, and the one beside the bundle wins.
		EXPECT_EQ(probe.findRom(524288, 524288), exact.string());
		// The range ends one byte below the other two files, so only the small one fits.
		EXPECT_EQ(probe.findRom(524000, 524287), small.string());
	}

	TEST(FileHelpers, ReadWriteAndCreate)
	{
		TempFolder dir;
		const auto file = (dir.path() / "data.bin").string();
		const std::vector<uint8_t> data{0, 1, 2, 0xff, 0x80};

		EXPECT_TRUE(writeFile(file, data));
		std::vector<uint8_t> back;
		EXPECT_TRUE(readFile(back, file));
		EXPECT_EQ(back, data);

		// Writing zero bytes succeeds and empties the file that held five.
		EXPECT_TRUE(writeFile(file, data.data(), 0));
		back.clear();
		EXPECT_TRUE(readFile(back, file));
		EXPECT_TRUE(back.empty());

		EXPECT_FALSE(readFile(back, (dir.path() / "missing").string()));
		EXPECT_FALSE(readFile(back, dir.str()));
		EXPECT_FALSE(writeFile((dir.path() / "no/such/folder/x").string(), data));

		const auto nested = (dir.path() / "x/y/z").string();
		EXPECT_TRUE(createDirectory(nested));
		// False also means that the folder was there already, not only that it could not be made.
		EXPECT_FALSE(createDirectory(nested));
		EXPECT_TRUE(fs::is_directory(nested));
		// The parent is a regular file here, and that is reported by an exception, not by false.
		EXPECT_THROW(createDirectory(file + "/sub"), fs::filesystem_error);
	}

	TEST(FileHelpers, Utf8ToWide)
	{
		EXPECT_EQ(utf8ToWide(""), L"");
		EXPECT_EQ(utf8ToWide("abc"), L"abc");
		EXPECT_EQ(utf8ToWide("\xc3\xa9t\xc3\xa9"), L"\u00e9t\u00e9");
		// Three bytes carry 4, 6 and 6 bits: 2, 02 and 2C make 0x20AC.
		EXPECT_EQ(utf8ToWide("\xe2\x82\xac"), L"\u20ac");
		// Four bytes become one character, as wchar_t has 32 bits here.
		EXPECT_EQ(utf8ToWide("\xf0\x9f\x8e\xb9"), std::wstring(1, static_cast<wchar_t>(0x1f3b9)));
		EXPECT_EQ(utf8ToWide("a\xc3"), L"a\ufffd") << "truncated sequence";
		// Neither byte can start a valid sequence, so each one gets its own replacement character.
		EXPECT_EQ(utf8ToWide("\xc0\xaf"), L"\ufffd\ufffd") << "overlong form";
	}

	TEST(FileHelpers, FlushDenormalsToZero)
	{
		// The mode belongs to the thread and would stay on for later tests, so it is saved here
		// and restored at the end.
		const unsigned int saved = _mm_getcsr();
		setFlushDenormalsToZero();
		// volatile makes the multiplication happen at run time, under the new mode. The product
		// 1e-40 is below the smallest normal float, about 1.2e-38, but still representable as a
		// denormal, so 0 appears only when flushing is on.
		volatile float tiny = 1e-30f;
		volatile float result = tiny * 1e-10f;
		EXPECT_EQ(result, 0.0f);
		// 0x8000 flushes denormal results to zero, 0x0040 treats denormal inputs as zero; both
		// have to be set.
		EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
		_mm_setcsr(saved);
	}
} // namespace synthLib
