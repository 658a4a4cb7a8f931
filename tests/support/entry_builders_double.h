// A recording stand-in for the entry builders: every call is kept with its kind, entry rank
// and the arguments that matter, the entries are made by the production builders (one
// outline polygon per plan entry, empty 3D entries), and a named builder can be made to fail.
// Install it for the life of a test by constructing it; the destructor puts back the
// builders that were in use.
#pragma once

#include "engine/view/entry_builders.h"

#include <string>
#include <vector>

struct EntryCall {
    std::string kind;         // the builder's name, e.g. "SetShapeEntry3D"
    int rank = -1;            // the entry it was asked for (-1 when none)
    std::vector<double> args; // the numbers that matter for that builder (see the .cpp)
    std::string text;         // a text payload or a file path
    const SCENE2D* store = nullptr;
};

class EntryBuildersDouble final : public ENTRYBUILDERS {
  public:
    EntryBuildersDouble();
    ~EntryBuildersDouble() override;
    EntryBuildersDouble(const EntryBuildersDouble&) = delete;
    EntryBuildersDouble& operator=(const EntryBuildersDouble&) = delete;

    std::vector<EntryCall> calls;
    // Calls of the builders that interpret a catalogue drawing (plan, 3D, temporary 3D).
    int builderCount = 0;
    // Builders of this name return 0 (after recording the call) while set.
    std::string failKind;

    void Reset() {
        calls.clear();
        builderCount = 0;
    }
    // Calls of one kind, optionally for one rank.
    std::vector<EntryCall> Of(const std::string& kind, int rank = -2) const;
    int Count(const std::string& kind, int rank = -2) const { return int(Of(kind, rank).size()); }

    int SetEntryFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                          const ENTRYGEOMETRY& geometry, int32_t depth, int32_t value95,
                          int32_t value44, const uint8_t* carried, int carriedSize) override;
    int SetShapeEntry(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& geometry,
                      const void* payload, int payloadSize, int32_t value, int mode,
                      int mirror) override;
    int SetWallEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry, double* startAngle,
                     double* endAngle, const WALLOPENING* openings, int openingCount) override;
    int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int pointCount,
                        int32_t radius, int32_t textSize, int mode, uint32_t partFlags,
                        double startAngle, double endAngle) override;
    int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int pointCount,
                         int32_t value, int32_t textSize, int mode) override;
    int SetEmptyEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry,
                      const char* picture) override;
    int ResetEntry(SCENE2D* store, int n) override;
    int CopyEntry(SCENE2D* store, int n, int from, int32_t dx, int32_t dy) override;
    int SetEntry3DFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                            const ENTRYGEOMETRY& geometry, int32_t value95, int32_t value44,
                            int32_t* outFlags) override;
    int SetShapeEntry3D(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& geometry,
                        const void* payload, int payloadSize, int32_t value, int mode,
                        int mirror) override;
    int SetWallEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry, int32_t height,
                       const double* startCut, const double* endCut, const WALLOPENING* openings,
                       int openingCount) override;
    int SetCoteArcEntry3D(SCENE2D* store, int n, double angleZ, const POINT3D* points,
                          int pointCount, int32_t height, int32_t textSize, int mode,
                          uint32_t partFlags, double startAngle, double endAngle) override;
    int SetCoteLineEntry3D(SCENE2D* store, int n, double angleZ, const POINT3D* points,
                           int pointCount, int32_t width, int32_t textSize, int mode) override;
    int SetPanelEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry, const POINT3D& size,
                        const char* picture, const POINT3D* points, int pointCount,
                        uint32_t panelFlags) override;
    int ResetEntry3D(SCENE2D* store, int n) override;
    int NewEntry3D(SCENE2D* store) override;
    int InsertEntry3D(SCENE2D* store, int rank) override;
    int BuildEntry3D(SCENE2D* store, CATALOG* catalog, int drawing,
                     const ENTRYGEOMETRY& geometry) override;
    int GetEntry3DPoints(SCENE2D* store, int rank, POINT3D* out, int capacity) override;
    int LinkHostedObjectsPoints3D(SCENE2D* store, WALLOPENING* openings, int count) override;
    int ProjectEntries3D(SCENE2D* store, int what, int rank, int count) override;
    int GetEntriesPenAndBrush(SCENE2D* store, int rank, int n, int colourClass, SPEN* pen,
                              SBRUSH* brush) override;
    int SetEntriesPensAndBrushes(SCENE2D* store, int rank, int n, int firstClass, int classCount,
                                 const int16_t* values, const SPEN* pens,
                                 const SBRUSH* brushes) override;
    int GetEntries3DPenAndBrush(SCENE2D* store, int rank, int n, int colourClass, SPEN* pen,
                                SBRUSH* brush) override;
    int SetEntries3DPensAndBrushes(SCENE2D* store, int rank, int n, int firstClass, int classCount,
                                   const int16_t* values, const SPEN* pens,
                                   const SBRUSH* brushes) override;
    int BuildPicture2D(SCENE2D* store, int n, const char* path, const uint8_t* records,
                       int recordCount, const ENTRYGEOMETRY& geometry,
                       uint32_t background) override;
    int BuildPicture3D(SCENE2D* store, int n, const char* path, const uint8_t* records,
                       int recordCount, const ENTRYGEOMETRY& geometry,
                       uint32_t background) override;

  private:
    bool Record(const char* kind, const SCENE2D* store, int rank, std::vector<double> args = {},
                std::string text = {});
    ENTRYBUILDERS* previous_ = nullptr;
    ENTRYBUILDERS& real_;
};
