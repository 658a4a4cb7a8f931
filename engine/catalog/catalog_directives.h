// Texts a block script gives its block (names and descriptions with dimension markers), and
// the markers of an item's outside directives ("@url").
#pragma once

#include <string>

// Percent-encodes a value for a URL (unreserved characters stay).
std::string CATALOG_PercentEncode(const std::string& value);
// Whether an address may be opened: an absolute http or https URL with a host.
int CATALOG_IsWebAddress(const char* url);
