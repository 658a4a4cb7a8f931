// Whole-folder operations: clearing and removing folders, finding a file among the engine's
// folders, and bringing a folder tree up to date from another one.
#pragma once

#include "platform/kernel/types.h"

struct LIST;

// Deletes every file of the folder that matches the mask; stops at the first failure. 1 when
// all were deleted (also when there was none).
int DISK_ClearDirectory(const char* folder, const char* mask);
// Deletes all files, removes the sub-folders without a dot in their names the same way, then
// removes the folder; the result of that last removal. A sub-folder that is a link to
// another place loses only the link.
int DISK_RemoveDirectory(const char* folder);
// Creates the folder; when it already exists, deletes all its files instead. 1 on success.
int DISK_CreateEmptyDirectory(const char* folder);

// Finds a file: the name itself when it exists; otherwise its file name (after the last
// backslash; a name without one is not searched) in each sub-folder without a dot of the
// engine module's folder, the first hit into out (MAX_PATH bytes). 0 and out empty when
// not found, or when the file name could leave those folders ("..", separators).
int FL72(const char* name, char* out);

// Brings the tree target up to date from source: each file of source matching mask (in every
// sub-folder without a dot when recurse is set) is copied when its target is missing or
// older. A catalogue (".cat") whose header is damaged or bears property 3001 is not copied
// but its path added to log (a char-buffer LIST, lines separated by CR LF; may be null).
// With a prefix, copies go to target\(prefix + relative path), and one already there with the
// same last-write time is left alone. Beside each catalogue, the folder of its name is
// synchronised with "*.*", recursively. With a window, each file's path is shown in its
// item 200 and the user may cancel. Returns the number of files copied; cancelled (may be
// null) receives whether the user cancelled.
int DIR_SynchronizeOnDir(const char* target, const char* source, const char* mask,
                         const char* prefix, int recurse, int* cancelled, LIST* log, HWND window);

namespace orvex {

// Shows a text in a dialog item and reports whether the user asked to cancel (1) or not (0).
// The dialog helpers install theirs (the progress text of a dialog with a Cancel button);
// until then a folder synchronisation with a window shows nothing and is never cancelled.
using ProgressTextHook = int (*)(HWND dialog, int item, const char* text);
void SetProgressTextHook(ProgressTextHook hook); // null: none

// Reads and checks the header of a catalogue file: 1 when it is sound, closed (when given)
// set to 1 when the catalogue is closed. The catalogue module installs its probe at start;
// until then a folder synchronisation takes no file for a sound catalogue and copies none.
using CatalogueHeaderProbe = int (*)(const char* path, int* closed);
void SetCatalogueHeaderProbe(CatalogueHeaderProbe probe); // null: none

} // namespace orvex
