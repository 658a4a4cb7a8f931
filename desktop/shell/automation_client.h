// The automation client: objects made by ProgID through the platform's class registry
// (CLSIDFromProgID, CoCreateInstance for IDispatch), each method's DISPID asked once and kept,
// every argument passed by reference (VT_I4, VT_R8, VT_BOOL -1/0, VT_BSTR in UTF-16) and the
// result converted back.
#pragma once

#include "desktop/shell/orvantis_client.h"

namespace dovrelia {

class AutomationClient : public OrvantisClient {
  public:
    AutomationClient();
    ~AutomationClient() override;
    std::unique_ptr<LateBound> CreateObject(const QString& progId, QString* error) override;
};

} // namespace dovrelia
