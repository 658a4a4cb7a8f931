// The estimate lists by heading: the entries of a heading's objects, merged and sorted as the
// heading says (RANKNB items of an LSRANKNB), and their counts. The headings themselves are in
// estimate_headings.h, the merge of identical objects in identical_objects.h, the cutting list in
// cutting_list.h.
#pragma once

#include "engine/base/list.h"

#include <functional>
#include <vector>

struct HEADING;
struct HEADINGCAT;
struct SCENE;
struct SUPLIST;

// Loads the headings of the INI file's [Headings] section.
void SCENE_LoadHeadings(SCENE* scene, const char* iniPath);

namespace orvex {

// Estimate lists: entries of the objects of a heading (-1 all), merged and sorted as the
// heading says. 1, or 0 when an entry could not be added (the entries so far stay) or the
// heading is past the last one. One list at a time: the compare works on engine-wide state.
int GetObjectList(SCENE* scene, const char* supplier, long heading, const struct HEADING* record,
                  const struct HEADINGCAT* cats, int count, LSRANKNB* out,
                  unsigned short listFlags);
int CompareEstimEntries(const void* a, const void* b);
// Heading -1 and up as GetObjectList; -2 every catalogued object, -3 every object.
int GetHeadingObjectList(SCENE* scene, int heading, int merge, LSRANKNB* out);
int GetHeadingParentList(SCENE* scene, int heading, int merge, LSRANKNB* out);
int CountObjectsInList(SCENE* scene, const char* supplier, long heading,
                       const struct HEADING* record, const struct HEADINGCAT* cats, int count,
                       unsigned short listFlags);
int CountSupplierObjects(SCENE* scene, const char* supplier);

// Whether a catalogue belongs to a supplier of the session's supplier list (list, supplier
// code, catalogue name): the supplier filter of the estimate lists. The session layer installs
// its own; without one no catalogue belongs to any supplier. Returns the one replaced.
using SupplierCatalogTest = int (*)(SUPLIST* list, const char* supplier, const char* catalog);
SupplierCatalogTest SetSupplierCatalogTest(SupplierCatalogTest test);
// For each heading below `headings`, the count of CountObjectsInList(nullptr, heading, nullptr,
// nullptr, 0, 0), with what those calls do to the objects (the lines of a heading that numbers
// them): the objects are sorted into their headings in one scan, and each heading's list is
// made of its own objects only.
std::vector<int> CountObjectsOfEachHeading(SCENE* scene, int headings);
// GetObjectList(nullptr, heading, record, nullptr, 0, out, 0), telling `listed` the rank of each
// object as it is added, while its record was just read: a caller that reads more of every
// listed object does it then, not in a second pass over the records once the list is sorted.
int GetObjectListTelling(SCENE* scene, long heading, const HEADING* record, LSRANKNB* out,
                         const std::function<void(int)>& listed);
// Off (the tests' reference): each heading is counted by CountObjectsInList, a scan of every
// object per heading. Returns the previous setting.
bool SetHeadingCountsInOneScan(bool on);
// Off (the tests' reference): an object to merge into a list is compared with every entry in
// turn, not only with those of its merge signature, and what an entry hangs on is looked for
// in the list entry by entry. Returns the previous setting.
bool SetEstimateListsIndexed(bool on);
} // namespace orvex
