// Layer organisation: topics with their 32 numbered levels read from an INI file, the
// 256-byte layer records that the drawing code fills, and the named layer sets of each view
// kind kept in a binary file (the two VLIST headers, then both bodies).
#pragma once

#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"

#include <cstdint>

constexpr int kLayerLevels = 32;
constexpr int kLayerRecordSize = 256;
constexpr int kLayerSetSize = 128;
constexpr int kLayerViewKinds = 3;

#pragma pack(push, 1)

struct LAYERTOPICS {
    LSSTRITEM topics; // 68-byte STRITEMs
    VLIST levels;     // one cluster of STRITEMs per topic, in topic order

    void Create();
    void Destroy();
    // Appends every topic of section "Topics" with its levels completed to 32. 1, or 0 when
    // memory runs out.
    int Load(const char* file);
    int FindTopic(int number) const;     // rank or -1
    STRITEM* UseTopic(int number) const; // null when missing
    STRITEM* UseLevel(int topicNumber, int levelRank) const;
    int FindLevel(int topicRank, int levelNumber) const;    // rank or -1
    int GetLevelNumber(int topicRank, int levelRank) const; // -1 when missing
};

// A named set of one view kind.
struct LAYERSET {
    char name[32]; // at most 31 characters, zero-filled
    int16_t value;
    uint8_t reserved[94];
};

struct LAYERSETS {
    VLIST sets;   // one cluster per view kind
    VLIST layers; // one cluster of layer records per set, in the global order of the sets

    int Create(const LIST* levels);
    void Destroy();
    // Reads into this record without freeing what it held (create or destroy first).
    int Load(const char* path);
    int Save(const char* path) const;
    int AddSet(const char* name, const LIST* records, int kind);
    int SyncWithLevels(const LIST* levels);
    int GetSetLayers(LIST* out, int kind, int rank) const;
    int PutSetLayers(const LIST* in, int kind, int rank);
    int RemoveSet(int kind, int rank);
    int GetSet(LIST* out, int kind, const char* name) const;

  private:
    int GlobalIndex(int kind, int rank) const; // -1 when the rank lies outside the kind
};

#pragma pack(pop)

static_assert(sizeof(LAYERTOPICS) == 60);
static_assert(sizeof(LAYERSET) == kLayerSetSize);
static_assert(sizeof(LAYERSETS) == 80);

// A default record: level number in byte 0, 32 entries of 7 bytes {0, 0, 0, 15, 0, 0, 0}.
void LAYERREC_Init(uint8_t* record, int level);
// Makes record i belong to level i; whether anything changed (0 also when memory runs out).
int LAYERREC_SyncWithLevels(LIST* records, const LIST* levels);
