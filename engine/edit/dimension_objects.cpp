// Dimension objects laid along points and pasted metafile pictures.
#include "engine/base/metafile.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Creates no dimension or picture object: laying dimensions along points or paths answers 0, while
// the angular or radius dimension and both metafile calls answer -1, whatever the arguments.
int SCENE::PutCotesOnPoints(unsigned, double, int32_t, int, unsigned short, const int*,
                            const POINT3D*, int) {
    return 0;
}

int SCENE::PutCotesOnPathes(int, double, int32_t, int, unsigned short, int) { return 0; }

int SCENE::PutAngularOrRadiusCote(const POINT3D*, int32_t, int32_t, int, int) { return -1; }

int SCENE::PutMetaFileObject(const METAFILEPICT*) { return -1; }

int SCENE::PutEnhMetaFileObject(HENHMETAFILE) { return -1; }
