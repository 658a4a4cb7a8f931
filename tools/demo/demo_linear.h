// The automatic linear articles of DEMO.CAT: what the engine needs to lay cornices, pelmets,
// plinths and worktop edges along the furniture, and the hidden section through which the
// desktop program picks them for each model and front colour.
#pragma once

#include "tools/demo/demo.h"
#include "tools/demo/demo_builder.h"

#include <string>

namespace demo {

// The hidden section's name and the block codes' prefixes, in the order the program lays them.
constexpr const char* kLinearSection = "@Linéaires auto";
constexpr const char* kLinearPrefixes[] = {"CO", "CL", "PL", "MB"};
// The linear article of each prefix, by its element reference.
constexpr const char* kLinearArticles[] = {"CORN240", "CACHEL240", "PLI240", "CHANT240"};
// The contour code the linear blocks follow: plan polylines of colour class 35 + code.
constexpr int kLinearContourCode = 0;
// The contour the automatic worktops follow: the front of the base units, traced right to
// left so that the worktop's depth lies on its left, toward the wall.
constexpr int kWorktopContourCode = 1;
// How far inside the units' front the worktops' contour runs, in mm.
constexpr int kWorktopContourInset = 1;
// The outline types (from 0, the engine INI's "Outline<type + 1>") of the linear runs; the
// worktops' is the one that removing every automatic linear article keeps.
constexpr uint8_t kPlinthOutlineType = 0;
constexpr uint8_t kWorktopOutlineType = 1;
constexpr uint8_t kCorniceOutlineType = 2;

// Traces the contour the linear articles follow on the plan drawings of the base and tall
// units (`unitPlan`), of the wall units (`wallUnitPlan`) and of the worktops (`worktopPlan`,
// whose edge strip then runs round the worktop, the units' tops being covered): the sides and
// the front; the worktops' own contour along the front of `unitPlan`; and adds
// the hidden section with one block per prefix, model and front colour (`fronts`, the front
// finish type), whose one article is "#", the linear article's reference, "_" and the front
// colour's rank as its finish list. Empty on success, else what went wrong.
// Traces on a base unit's plan drawing of another catalogue (an appliance built in among the
// units) the contours the linear articles and the worktops follow, in pens of its own; false
// when the engine refuses them.
bool TraceBaseUnitContours(CatalogueBuilder& b, Texts& t, int drawing);

std::string AddAutomaticLinears(CatalogueBuilder& b, Texts& t, int fronts, int unitPlan,
                                int wallUnitPlan, int worktopPlan);

} // namespace demo
