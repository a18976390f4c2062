#pragma once

// The project's assertion: a check of an invariant that only a fault of our own code can break
// (a translator that leaked a host register, a cache that lost track of a slot). Where
// ORVEK_ASSERTS is defined (test, sanitizer and non-Release builds) a failed check logs the
// condition with its place and aborts, so the fault cannot pass unnoticed; in the shipped Release
// build the check is not compiled and its condition not evaluated.
//
// Not for bad input or misbehaving firmware: those are logged and handled, never asserted.
// Any thread.

#include "dsp/core/logging.h"

#include <cstdlib>

namespace dsp56k
{
	[[noreturn]] inline void assertFailed(const std::string& _where, const char* _condition, const std::string& _message)
	{
		logToConsole(_where + "assertion failed: " + _condition + (_message.empty() ? "" : " - " + _message));
		std::abort();
	}
} // namespace dsp56k

#if defined(ORVEK_ASSERTS)
#define ORVEK_ASSERT(C, S)                                                                                                                 \
	do                                                                                                                                     \
	{                                                                                                                                      \
		if (!(C))                                                                                                                          \
		{                                                                                                                                  \
			std::stringstream where_;                                                                                                      \
			where_ << LOGLINE_PREFIX;                                                                                                      \
			std::stringstream message_;                                                                                                    \
			message_ << S;                                                                                                                 \
			::dsp56k::assertFailed(where_.str(), #C, message_.str());                                                                      \
		}                                                                                                                                  \
	} while (false)
#else
#define ORVEK_ASSERT(C, S)                                                                                                                 \
	do                                                                                                                                     \
	{                                                                                                                                      \
		(void)sizeof(!(C));                                                                                                                \
	} while (false)
#endif
