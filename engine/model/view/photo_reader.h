// How the photo renderer library reads a scene: the table of read calls handed to it.
#pragma once

#include "platform/outside/ok/ok.h"

// The table of the given version through which a library reads scenes (the current one by
// default, the first one for a renderer built to it); null for a version there is none of.
const PHOTOREADER* PHOTO_UseReader(int version = kPhotoReaderVersion);
