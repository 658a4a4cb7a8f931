// The [Scene] keys of the configuration INI that a new scene reads, by index, for
// SCENE::WriteSetting and SCENE::SaveSetting (engine/model/scene/scene_settings.cpp).
#pragma once

enum SceneSettingKey : int {
    kSettingUnit,
    kSettingDim,
    kSettingWallDim,
    kSettingAreaDepth,
    kSettingElevationDim,
    kSettingCoteDim,
    kSettingAngularCoteDim,
    kSettingRadiusCoteDim,
    kSettingText,
    kSettingGroup,
    kSettingArrow,
    kSettingMark,
    kSettingGrid2D,
    kSettingGridEL,
    kSettingGrid3D,
    kSettingStyle,
    kSettingLight,
    kSettingWallColor2D,
    kSettingWallColor3D,
    kSettingAreaColor2D,
    kSettingElevationColor,
    kSettingCoteColor,
    kSettingCoteStyle,
    kSettingSymbolColor,
    kSettingSymbolStyle,
    kSettingTextColor,
    kSettingGroupColor,
    kSettingArrowColor,
    kSettingNumberColor,
    kSettingDraw2D,
    kSettingDrawEL,
    kSettingDraw3D,
    kSettingPricedDelivery,
    kSettingPricedSetup,
    kSettingVATCoeff,
    kSettingCount,
};

// The key's name ("CatDraw2D" ... for a catalogue-drawing scene's drawing styles when cat is
// set); null outside the table.
const char* SCENE_SettingKeyName(int key, bool cat = false);

// Option word 2 bits the settings set.
constexpr unsigned kSceneEcoPartActiveFlag = 0x00001000u;
constexpr unsigned kScenePricedDelivery = 0x00100000u;
constexpr unsigned kScenePricedSetup = 0x00200000u;
