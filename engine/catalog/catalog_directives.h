// Texts a block script gives its block (names and descriptions with dimension markers), and
// the markers of an item's outside directives ("@url").
#pragma once

#include <cstdint>
#include <string>

// Call flags that keep a call out of its block's scripted texts: NTC (name), NTL
// (description), and NTRAD on the first call (no other language than the catalogue's).
constexpr uint32_t CALLF_NTC = 0x20000;
constexpr uint32_t CALLF_NTL = 0x40000;
constexpr uint32_t CALLF2_NTRAD = 0x80000000;

// Percent-encodes a value for a URL (unreserved characters stay).
std::string CATALOG_PercentEncode(const std::string& value);
// Whether an address may be opened: an absolute http or https URL with a host.
int CATALOG_IsWebAddress(const char* url);
