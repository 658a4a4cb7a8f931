// The element and finish calls of an object that the geometry operations need before the
// object's finish and element members exist: each has the member's name and arguments and is
// answered here from the catalogue's own finish-code text and element resync.
#pragma once

struct OBJECT;

// The object's model and finish choices as a text of finish codes; 0 without catalogue.
int OBJECT_GetFinishesAsText(OBJECT* object, char* out);
// Sets them back from such a text (codes found again in the object's current catalogue); 0
// without catalogue or when a finish could not be found again.
int OBJECT_SetFinishesFromText(OBJECT* object, const char* text);
// Finds the object's element again by reference and handing: 0 found, 2 not found, 1 without
// catalogue.
int OBJECT_ResyncElementRanks(OBJECT* object);
// Picks the element of the object's block that best fits its sizes and finishes; 0 when the
// element stayed or changed, -1 without catalogue.
int OBJECT_ResyncOnTheBestElement(OBJECT* object);
