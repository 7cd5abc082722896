#include "engine/PresetFile.h"
