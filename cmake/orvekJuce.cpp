// The JUCE modules compiled into orvekJuce come from its linked module targets; this file only
// gives the library a source of its own.
