// A recording stand-in for the automation library: the same client interface, no engine.
// Every call is logged as one line ("Scene.ZoomFromPoint(7, 653, 407, 326, 203, -23)": texts
// quoted, booleans True/False), object creation too ("CreateObject(\"Orvantis.Appli\")").
// A method answers what the test scripted for it (a queue of values, or a function of the
// arguments), else its failure value; image exports write a real picture of the size asked
// (BMP, or JPEG for ".jpg"), so that loading and painting it work on real pixels.
#pragma once

#include "desktop/client/orvantis_client.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <set>

namespace dovreliatest {

using dovrelia::Value;

class FakeOrvantis : public dovrelia::OrvantisClient {
  public:
    using Answerer = std::function<Value(const std::vector<Value>& args)>;

    FakeOrvantis();
    ~FakeOrvantis() override;

    std::unique_ptr<dovrelia::LateBound> CreateObject(const QString& progId,
                                                      QString* error) override;

    // The calls made so far, one line each.
    const QStringList& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // The logged lines that begin with `prefix` ("Dico.InsertLine").
    QStringList Calls(const QString& prefix) const;
    int IndexOf(const QString& line) const { return int(log_.indexOf(line)); }

    // A ProgID that cannot be made (as if it were not registered).
    void Unregister(const QString& progId) { unregistered_.insert(progId); }

    // Scripted answers, by "Object.Method" ("Dico.GetStringFromKey"; for another object its
    // ProgID and method, "x.Link.EntryPoint"): queued values are taken first, one per call;
    // then the answerer, when set; else the failure value (image exports: True).
    void Answer(const QString& method, Value value) { queued_[method].push_back(std::move(value)); }
    void AnswerWith(const QString& method, Answerer answerer) {
        answerers_[method] = std::move(answerer);
    }

    // The session id StartSession answers when nothing else is scripted.
    int32_t sessionId = 7;

    // Formats a value as the log writes it.
    static QString Format(const Value& value);

  private:
    friend class FakeObject;
    std::optional<Value> Called(const QString& object, const QString& method,
                                std::vector<Value>& args, dovrelia::ValueKind result);

    QStringList log_;
    std::set<QString> unregistered_;
    std::map<QString, std::deque<Value>> queued_;
    std::map<QString, Answerer> answerers_;
};

} // namespace dovreliatest
