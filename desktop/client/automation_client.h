// The automation client: objects made by ProgID through the platform's class registry
// (CLSIDFromProgID, CoCreateInstance for IDispatch), each method's DISPID asked once and kept,
// every argument passed by reference (VT_I4, VT_R8, VT_BOOL -1/0, VT_BSTR in UTF-16) and the
// result converted back.
#pragma once

#include "desktop/client/orvantis_client.h"

struct IDispatch;

namespace dovrelia {

class AutomationClient : public OrvantisClient {
  public:
    AutomationClient();
    ~AutomationClient() override;
    std::unique_ptr<LateBound> CreateObject(const QString& progId, QString* error) override;

  private:
    bool initialized_ = false;
};

// A late-bound object over an IDispatch, named `name` in messages. It takes over the one
// reference the caller holds (null gives null). Also what the link component is called through.
std::unique_ptr<LateBound> MakeLateBound(IDispatch* object, const QString& name);

} // namespace dovrelia
