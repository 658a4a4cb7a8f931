/*
 * Turns plain C++ calls into late-bound calls on two automation objects, checking each method name
 * against the contract first. The wrappers pack their arguments, send them through Call and unpack
 * the answer to a text, number or truth value. Those for the scene put the stored session id
 * first, so StartSessionFromCallParams has to come before them; until then they send 0.
 */
#include "plugins/wizard/wizard_link.h"

#include <QtGlobal>

namespace pendix {

using dovrelia::ObjectKind;
using dovrelia::Value;

namespace {

// These three readers give a neutral value on a type mismatch, where a bare std::get would throw.
// The Value(0) that Call returns for an unknown method thus reads here as an empty text.
QString TextOf(const Value& v) {
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
}
int32_t LongOf(const Value& v) {
    return std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : 0;
}
bool BoolOf(const Value& v) {
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

} // namespace

WizardLink::WizardLink(dovrelia::OrvantisClient& client) {
    QString why;
    appli_ = client.CreateObject(dovrelia::ProgId(ObjectKind::Appli), &why);
    if (!appli_) {
        error_ = QStringLiteral("%1: %2").arg(dovrelia::ProgId(ObjectKind::Appli), why);
        return;
    }
    scene_ = client.CreateObject(dovrelia::ProgId(ObjectKind::Scene), &why);
    if (!scene_) {
        error_ = QStringLiteral("%1: %2").arg(dovrelia::ProgId(ObjectKind::Scene), why);
        // Both objects or neither: with Appli dropped as well, later calls on either kind end in
        // the contract's failure value.
        appli_.reset();
    }
}

WizardLink::~WizardLink() {
    // The scene object goes before the application object that opened the session.
    scene_.reset();
    appli_.reset();
}

Value WizardLink::Call(ObjectKind kind, const char* method, std::vector<Value> args) {
    const dovrelia::MethodSpec* spec = dovrelia::FindContractMethod(kind, QLatin1String(method));
    if (!spec) {
        qWarning("pendix: %s.%s is not a method of the contract", dovrelia::ObjectName(kind),
                 method);
        return Value(0);
    }
    dovrelia::LateBound* object = kind == ObjectKind::Appli   ? appli_.get()
                                  : kind == ObjectKind::Scene ? scene_.get()
                                                              : nullptr;
    if (!object) return dovrelia::FailureValue(*spec);
    // The spec supplies the result type to ask for. A call without a result becomes the method's
    // failure value, so callers can't tell it from a real answer of that value.
    std::optional<Value> result = object->Call(QLatin1String(method), args, spec->result);
    return result ? *result : dovrelia::FailureValue(*spec);
}

int32_t WizardLink::StartSessionFromCallParams(int32_t callParamsBlock) {
    session_ = LongOf(Call(ObjectKind::Appli, "StartSessionFromCallParams", {callParamsBlock}));
    return session_;
}

bool WizardLink::EndSession() {
    if (!session_) return false;
    const bool ended = BoolOf(Call(ObjectKind::Appli, "EndSession", {session_}));
    // The id is forgotten whatever the engine answered, so a second EndSession returns false
    // without calling it.
    session_ = 0;
    return ended;
}

bool WizardLink::CenterWindow(int32_t window) {
    return BoolOf(Call(ObjectKind::Appli, "CenterWindow", {window}));
}

QString WizardLink::ObjectGetInfo(int32_t objectId, int32_t infoType) {
    return TextOf(Call(ObjectKind::Scene, "ObjectGetInfo", {session_, objectId, infoType}));
}

bool WizardLink::ObjectSetInfo(int32_t objectId, const QString& value, int32_t infoType) {
    return BoolOf(Call(ObjectKind::Scene, "ObjectSetInfo", {session_, objectId, value, infoType}));
}

QString WizardLink::SceneGetKeywordInfo(const QString& keyword) {
    return TextOf(Call(ObjectKind::Scene, "SceneGetKeywordInfo", {session_, keyword}));
}

int32_t WizardLink::SceneValueToIncrements(const QString& value) {
    return LongOf(Call(ObjectKind::Scene, "SceneValueToIncrements", {session_, value}));
}

QString WizardLink::SceneIncrementsToValue(int32_t increments) {
    return TextOf(Call(ObjectKind::Scene, "SceneIncrementsToValue", {session_, increments}));
}

} // namespace pendix
