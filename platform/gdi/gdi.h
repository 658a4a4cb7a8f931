// The drawing layer in one include: device contexts over DIB sections, objects, figures,
// regions and clipping, blits, text, and metafiles.
#pragma once

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
