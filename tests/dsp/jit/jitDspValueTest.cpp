#include "jitTestBlock.h"
