/*
 * Answers launches from a first-in, first-out queue, logging each request first.
 */
#include "tests/support/object_wizard_double.h"

ObjectWizardDouble::ObjectWizardDouble() {
    former_ = SCENE_SetObjectWizardLauncher(this);
}

ObjectWizardDouble::~ObjectWizardDouble() {
    // Nested doubles must end in reverse order, or a destroyed one gets reinstalled.
    SCENE_SetObjectWizardLauncher(former_);
}

int ObjectWizardDouble::Launch(const OBJECTWIZARDREQUEST& request) {
    requests.push_back(request);
    if (results_.empty()) return 1;
    const int result = results_.front();
    results_.pop_front();
    return result;
}
