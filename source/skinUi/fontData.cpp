#include "skinUi/fontData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace genericUI
{
	bool isLoadableFont(const void* _data, const size_t _size)
	{
		if (!_data || _size == 0)
			return false;

		FT_Library library = nullptr;
		if (FT_Init_FreeType(&library) != 0)
			return false;

		bool ok = false;
		FT_Face face = nullptr;
		if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(_data), static_cast<FT_Long>(_size), 0, &face) == 0)
		{
			// Without a Unicode charmap JUCE falls back to the first one, so there must be one.
			ok = face->num_charmaps > 0;
			FT_Done_Face(face);
		}
		FT_Done_FreeType(library);
		return ok;
	}
} // namespace genericUI
