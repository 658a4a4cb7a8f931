// What the session layer's scene-settings reader gives placing: the defaults of new system
// objects from section [Scene] of the engine INI file. Kept here until that reader is built.
#pragma once

struct SCENE;

// Wall, area, elevation-mark, dimension, symbol, text, group and arrow sizes and colours and
// the dimension style bits; keys missing from the file (or no file) take their defaults.
void SCENE_ReadSystemObjectDefaults(SCENE* scene);
