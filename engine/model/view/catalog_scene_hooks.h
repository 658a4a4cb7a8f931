// The scene services the catalogue reaches for the images of its articles: installed by the
// engine's start-up, since the catalogue module cannot name the scene.
#pragma once

void VIEW_InstallCatalogSceneHooks();
