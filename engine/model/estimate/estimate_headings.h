// The headings of the estimate: the scene's heading list and its configuration lines, which
// heading each object goes under, and the headings shown to the user. Headings are member list
// 14 of the scene (HEADING records, heading.h).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct GENERIC;
struct HEADING;
struct HEADINGCAT;
struct OBJECT;
struct SCENE;

namespace orvex {

int IsEstimInHeadingMode(const SCENE* scene);
// Reloads the headings from [Headings] of the configuration file, keeping the discounts of
// the headings of the same rank; 1, or 0 when the list cannot grow.
int LoadHeadings(SCENE* scene);
// Writes "Heading1" ... into [Headings]; 0 at the first failed write.
int SaveHeadings(const SCENE* scene);
// Heading types from [Topics] of the file (null or missing: from the topic numbers).
void UpdateHeadingTypes(SCENE* scene, const char* iniPath);
struct CATALOG* GetHeadingCatalog(const SCENE* scene, long heading, int* handle);
// The generic of the first heading with priced estimate lines whose generic is used (of the
// catalogue code when given, case ignored), else the last such generic; index gets its rank.
GENERIC* UseMainGeneric(SCENE* scene, const char* catalogCode, short* index);
void SetCurHeading(SCENE* scene, long heading);
// The name shown for a heading (text: kHeadingNameSize bytes); keptOwnName is 1 when the
// heading refers to a generic and keeps its own name. 0 for an unknown heading.
int GetHeadingDisplayName(const SCENE* scene, long heading, char* text, int* keptOwnName);
int ObjectMatchesHeading(const SCENE* scene, const OBJECT* object, const struct HEADING* heading,
                         const struct HEADINGCAT* cats, int count);
int IsObjectInList(const SCENE* scene, int rank, const char* supplier, int heading,
                   const struct HEADING* record, const struct HEADINGCAT* cats, int count,
                   int listFlags);
// The same with the object's record given (the object at that rank, as PeekObject reads it).
int IsObjectInList(const SCENE* scene, int rank, const OBJECT* object, const char* supplier,
                   int heading, const struct HEADING* record, const struct HEADINGCAT* cats,
                   int count, int listFlags);
// Which heading suits an object; -1 for none.
int GetBestHeadingForObject(const SCENE* scene, const OBJECT* object);
int FindObjectHeading(const SCENE* scene, int rank);
void SetObjectHeading(SCENE* scene, int rank, int heading);
int UpdateObjectHeading(SCENE* scene, int rank);
int GetObjectDisplayHeading(const SCENE* scene, int rank);
int GetHeadingNbObjectForDisplay(const SCENE* scene, long heading);
// Fills a list or combo box with the headings (item data: the heading index); the option
// flags, restored.
uint32_t FillListCtrlByHeadings(SCENE* scene, HWND control, int selected, int grouped);

} // namespace orvex
