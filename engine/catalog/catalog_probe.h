// Probes of a catalogue file's header that need no catalogue record: enough for the code
// that copies catalogues around to tell a sound catalogue from a damaged or a closed one.
#pragma once

// Byte size of the header (the catalogue record's image at the start of the file), and the
// least of it that a readable file holds.
constexpr int kCatalogHeaderSize = 6146;
constexpr int kCatalogHeaderMinimum = 1618;
constexpr unsigned kCatalogMagic = 0xFEDC;

// Reads and checks the header of a catalogue file. 1 when it is valid (the magic, a format
// of 4 or more, at least the minimum read); flag (when given) receives 1 when the header's
// extended flags hold property 3001, else 0. 0 when the file cannot be opened or read or
// its header is not valid; no message is shown.
int CATALOG_CheckFileHeader(const char* path, int* flag);
