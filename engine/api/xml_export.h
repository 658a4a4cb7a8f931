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

} // namespace orvex
