// The numbers of the object information the desktop program reads and writes through
// Scene.ObjectGetInfo and Scene.ObjectSetInfo, and the object types it compares with.
#pragma once

#include <cstdint>

namespace dovrelia {

constexpr int32_t kInfoName = 5;
constexpr int32_t kInfoReference = 8;
constexpr int32_t kInfoLength = 12;
constexpr int32_t kInfoDimX = kInfoLength;
constexpr int32_t kInfoDimY = 13;
constexpr int32_t kInfoPosX = 21; // also a wall's start point
constexpr int32_t kInfoPosY = 22;
constexpr int32_t kInfoPosZ = 23; // the altitude of the bottom
constexpr int32_t kInfoDirection = 24; // degrees
constexpr int32_t kInfoType = 32;
constexpr int32_t kInfoIsSelected = 60;
constexpr int32_t kInfoTexture1 = 163;
constexpr int32_t kInfoTexture2 = 164; // a wall's material: "fill colour,code;line colour,code"
constexpr int32_t kInfoFamilyCode = 175;
constexpr int32_t kInfoRoomBehindWall = 198; // a wall's: "1" the room lies behind it, "0" in front

constexpr int32_t kTypeDoor = 1;
constexpr int32_t kTypeWindow = 2;
constexpr int32_t kTypePlanArticle = 5; // a worktop laid along the units among them
constexpr int32_t kTypeLinear = 6;      // plinths, cornices, pelmets, edge strips
constexpr int32_t kTypeWall = 7;

} // namespace dovrelia
