// How the photo renderer library reads a scene: the table of read calls handed to it.
#pragma once

#include "platform/outside/ok/ok.h"

// The table through which the library reads scenes.
const PHOTOREADER* PHOTO_UseReader();
