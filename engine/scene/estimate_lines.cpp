// Estimate lines and descriptions: the printed cells of an estimate entry and of a heading,
// and the descriptive texts that go with them.
#include "engine/scene/estimate_lines.h"

#include "engine/base/list.h"
#include "engine/scene/generic.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

int SCENE::GetObjectEstimLine(long, long, ESTIMLINE* line, int, int) {
    if (line) std::memset(line, 0, sizeof(*line));
    return 0;
}

int SCENE::GetHeadingEstimLine(long, ESTIMLINE* line, int) {
    if (line) std::memset(line, 0, sizeof(*line));
    return 0;
}

void SCENE::GetObjectEstimRef(long, char* out) {
    if (out) out[0] = 0;
}

int SCENE::GetObjectEstimDescription(long, LSCHAR*) { return 0; }
int SCENE::GetObjectDescription(OBJECT*, LSCHAR*) { return 1; }
int SCENE::GetObjectDescriptionOrName(OBJECT*, LSCHAR*) { return 1; }
int SCENE::GetObjectDescriptionSection(OBJECT*, const char*, int, LSCHAR*) { return 1; }
int SCENE::ExpandDescriptionTemplate(OBJECT*, char*, LSCHAR*) { return 1; }
int SCENE::GetHeadingDescription(long, LSCHAR*) { return 1; }
void SCENE::GetHeadingModelDescriptionLines(long, int, int, LSCHAR*) {}

void SCENE::GetHeadingGenericText(long, int, int, char* out) {
    if (out) out[0] = 0;
}
