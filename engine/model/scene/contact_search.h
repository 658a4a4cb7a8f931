// How the contact and overlap searches of the scene look through its objects.
#pragma once

namespace orvex {

// On (the default), a search passes over an object whose plan outline's bounds lie apart from
// its probe's before building that outline; off, it builds every outline as it always did (the
// reference of the tests). The former setting.
bool SetContactBoundsFirst(bool on);

} // namespace orvex
