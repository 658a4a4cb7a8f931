// The scene's operations: object copies (engine/model/edit/object_copies.cpp).
#pragma once

struct SCENE;

namespace orvex {

int AddObjectCopies(SCENE* scene, int rank, int count);
void RemoveObjectCopies(SCENE* scene, int rank, int count);
// The user's edit of an object's quantity (units, not hundredths): 1, or 0 for a constituent
// whose quantity cannot be edited; changed (may be null) tells whether anything changed.
int SetObjectQuantity(SCENE* scene, long rank, double newQuantity, double oldQuantity,
                      int* changed);

} // namespace orvex
