// A recording stand-in of the object wizard launcher: every request is kept, and each is
// answered with the next queued result (1 when none is queued). Installed for the life of the
// object; the launcher installed before comes back afterwards.
#pragma once

#include "engine/model/scene/object_wizard_launcher.h"

#include <deque>
#include <vector>

class ObjectWizardDouble final : public ObjectWizardLauncher {
  public:
    ObjectWizardDouble();
    ~ObjectWizardDouble() override;
    ObjectWizardDouble(const ObjectWizardDouble&) = delete;
    ObjectWizardDouble& operator=(const ObjectWizardDouble&) = delete;

    int Launch(const OBJECTWIZARDREQUEST& request) override;
    void QueueResult(int result) { results_.push_back(result); }

    std::vector<OBJECTWIZARDREQUEST> requests;

  private:
    std::deque<int> results_;
    ObjectWizardLauncher* former_ = nullptr;
};
