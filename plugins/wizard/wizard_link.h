// The wizard's way into the engine: the two automation objects it needs, Appli and Scene, made
// by ProgID through the facade and called by name with the contract's types, and the id of the
// session it opened on the engine's live scene.
#pragma once

#include "desktop/client/orvantis_client.h"

#include <memory>

namespace pendix {

class WizardLink {
  public:
    // Makes Orvantis.Appli and Orvantis.Scene; Ready() says whether both could be made.
    explicit WizardLink(dovrelia::OrvantisClient& client);
    ~WizardLink();
    WizardLink(const WizardLink&) = delete;
    WizardLink& operator=(const WizardLink&) = delete;

    bool Ready() const { return appli_ && scene_; }
    // Why the objects could not be made.
    const QString& Error() const { return error_; }

    int32_t SessionId() const { return session_; }
    // Opens the session on the call block's scene; 0 when none could be opened.
    int32_t StartSessionFromCallParams(int32_t callParamsBlock);
    bool EndSession();
    bool CenterWindow(int32_t window);

    QString ObjectGetInfo(int32_t objectId, int32_t infoType);
    bool ObjectSetInfo(int32_t objectId, const QString& value, int32_t infoType);
    QString SceneGetKeywordInfo(const QString& keyword);
    int32_t SceneValueToIncrements(const QString& value);
    QString SceneIncrementsToValue(int32_t increments);

  private:
    dovrelia::Value Call(dovrelia::ObjectKind kind, const char* method,
                         std::vector<dovrelia::Value> args);

    std::unique_ptr<dovrelia::LateBound> appli_;
    std::unique_ptr<dovrelia::LateBound> scene_;
    QString error_;
    int32_t session_ = 0;
};

} // namespace pendix
