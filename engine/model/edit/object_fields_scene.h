// The supplier of a catalogue, as the object information fields show it, and which fields a
// write can change. The session layer owns
// the supplier list and installs its own finder; without one no catalogue has a supplier.
#pragma once

struct OBJECT;
struct SCENE;
struct SUPLIST;

namespace orvex {
// Writes the identifier of the first supplier of the list whose catalogues hold the catalogue
// name (case ignored) into out (size bytes) and returns 1; 0 with out emptied when none does.
using SupplierOfCatalogFinder = int (*)(SUPLIST* list, const char* catalog, char* out, int size);
// Installs a finder (null: the one that finds none); returns the one it replaces.
SupplierOfCatalogFinder SetSupplierOfCatalogFinder(SupplierOfCatalogFinder finder);
// Whether orvex::SetObjectField writes the field of that id for this object (a price only for
// a priced object, a distance along the wall only for a hosted one), so that a caller records
// an undo step only ahead of a real edit.
bool ObjectFieldIsWritable(const OBJECT& o, unsigned id);
// Whether that write would take the text: the field is writable and the text reads as its
// value (a length, a number, a colour ...). A write it refuses changes nothing, so it must
// record no undo step either: the user's last step stays undoable.
bool ObjectFieldAccepts(const SCENE& scene, const OBJECT& o, unsigned id, const char* text);
// An object's numbered information (ObjectInfo ids) as text, with the fields that need the
// scene: 1, or 0 with an empty text when the rank is out of range or there is no value.
int GetObjectField(SCENE* scene, long rank, unsigned id, char* text, int capacity);
// Writes a field from text, moving, resizing, repricing or rebuilding the object as the field
// asks; the result depends on the field, 0 for a rank out of range.
int SetObjectField(SCENE* scene, long rank, unsigned id, const char* text);

} // namespace orvex
