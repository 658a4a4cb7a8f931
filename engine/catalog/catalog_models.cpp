#include "engine/catalog/catalog_models.h"

// The front-system save identifier and the handles' drawing index are kept by the model
// module; nothing of them is stored yet.
int CATALOG::RefreshFrontSaveId() {
    return 1;
}

int CATALOG::RefreshHandleDrawingIndex() {
    return 1;
}
