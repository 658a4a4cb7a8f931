// The scene and its estimate as one XML document, for the order and accounting tools that
// read it: the scene's identity and files, the customer file, the billbook, the planned
// dates, the room, the price totals of the scene and of each heading, and every estimate
// line. The document is built whole in memory and written beside the target, then renamed
// over it, so that a failed export never leaves a half-written file behind a reader.
#pragma once

#include "engine/base/api.h"

#include <string_view>

struct SCENE;


namespace orvex {

// Whether a text is well-formed XML content (character data, elements, references,
// comments, CDATA sections, processing instructions): the test that lets the fragments a
// user keeps in a scene or an object be copied into the document unchanged.
bool IsWellFormedXmlContent(std::string_view text);

// Takes the factorisation from [Scene] XMLFacto of the scene's configuration INI file (default
// 1: identical objects merged into one line). 1, or 0 on failure.
ORVEX_API int XMLExport(SCENE* scene, const char* fileName);
// The export with the factorisation given. 0 when the file cannot be written, else 1. The
// decimal separator and the scene's option word are as they were afterwards, whatever happened.
ORVEX_API int ExportXml(SCENE* scene, const char* fileName, int factorise);

} // namespace orvex
