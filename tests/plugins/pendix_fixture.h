// A wizard dialog over the recording fake: a scene whose increments are the millimetre numbers
// of its texts, a wall 2500 high and an active object 1000 wide, 600 deep and 500 high, and
// the system's decimal separator "," for the time of a test.
#pragma once

#include "platform/kernel/profile.h"
#include "plugins/wizard/wizard_form.h"
#include "plugins/wizard/wizard_link.h"
#include "tests/desktop/support/fake_orvantis.h"
#include "tests/desktop/support/modal_window.h"
#include "tests/desktop/support/decimal_separator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace pendixtest {

using dovreliatest::DecimalSeparator;
using dovrelia::Value;

inline int32_t LongArg(const std::vector<Value>& args, size_t i) {
    if (i >= args.size()) return 0;
    if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
    return 0;
}

inline QString TextArg(const std::vector<Value>& args, size_t i) {
    if (i >= args.size()) return {};
    if (auto* v = std::get_if<QString>(&args[i])) return *v;
    return {};
}

// Scripts the fake as the scene described above; `info` overrides object information texts.
inline void ScriptScene(dovreliatest::FakeOrvantis& fake, std::map<int, QString> info = {}) {
    std::map<int, QString> values{{12, "1000"}, {13, "600"}, {14, "500"}, {23, "2500"}};
    for (auto& [k, v] : info)
        values[k] = v;
    fake.AnswerWith("Scene.ObjectGetInfo", [values](const std::vector<Value>& args) {
        auto it = values.find(LongArg(args, 2));
        return Value(it == values.end() ? QString() : it->second);
    });
    fake.AnswerWith("Scene.SceneGetKeywordInfo", [](const std::vector<Value>& args) {
        const QString keyword = TextArg(args, 1);
        if (keyword == QLatin1String("@Scene.Height()")) return Value(QStringLiteral("2500"));
        if (keyword == QLatin1String("@Scene.Unit()")) return Value(QStringLiteral("mm"));
        return Value(QString());
    });
    // As the engine reads a length: its leading number, 0 when there is none.
    fake.AnswerWith("Scene.SceneValueToIncrements", [](const std::vector<Value>& args) {
        return Value(int32_t(TextArg(args, 1).trimmed().toInt()));
    });
    fake.AnswerWith("Scene.SceneIncrementsToValue", [](const std::vector<Value>& args) {
        return Value(QString::number(LongArg(args, 1)));
    });
    fake.AnswerWith("Appli.CenterWindow", [](const std::vector<Value>&) { return Value(true); });
}

using dovreliatest::OnModal;

class WizardFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptScene(fake_);
        fake_.Answer("Appli.StartSessionFromCallParams", int32_t(12));
        link_ = std::make_unique<pendix::WizardLink>(fake_);
        ASSERT_TRUE(link_->Ready());
        ASSERT_EQ(link_->StartSessionFromCallParams(5), 12);
        form_ = std::make_unique<pendix::WizardForm>(*link_);
        form_->SetMessenger([this](QWidget*, const QString& text) { messages_ << text; });
    }
    void TearDown() override {
        form_.reset();
        link_.reset();
    }

    QLineEdit* Box(const char* name) const { return form_->findChild<QLineEdit*>(name); }
    QString Text(const char* name) const { return Box(name)->text(); }

    DecimalSeparator comma_{","};
    dovreliatest::FakeOrvantis fake_;
    std::unique_ptr<pendix::WizardLink> link_;
    std::unique_ptr<pendix::WizardForm> form_;
    QStringList messages_;
};

} // namespace pendixtest
