// A named layer set of a layers file put into a scene's three layer tables.
#pragma once

struct SCENE;

// Reads the layers file and, into each of the scene's layer tables (plan, elevation,
// perspective), copies the records of the set of that name (letter case ignored) of the
// file's first group; a table whose set is missing keeps its records. The layers are then
// applied to every object, hosts first. 1 when the file was read and the layers applied; 0
// when the file cannot be read (the scene is left as it was).
int SCENE_ApplyLayerSet(SCENE* scene, const char* file, const char* setName);
