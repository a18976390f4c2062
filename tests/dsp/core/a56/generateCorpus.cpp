// Writes the a56 cross-check corpus as assembler source: generateCorpus <out.asm>

#include "corpusForms.h"

#include <fstream>
#include <iostream>

int main(int _argc, char** _argv)
{
	if (_argc != 2)
	{
		std::cerr << "usage: generateCorpus <out.asm>\n";
		return 2;
	}
	std::ofstream out(_argv[1], std::ios::binary | std::ios::trunc);
	out << dsp56k::a56::corpusSource(dsp56k::a56::makeCorpus());
	return out.good() ? 0 : 1;
}
