// The program's warning lines written while a log lives (the panels warn through Qt's
// message handler).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace dovreliatest {

class WarningLog {
  public:
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::Handle); }
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        lines_.clear();
    }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    const QStringList& Lines() const { return lines_; }
    QStringList Containing(const QString& text) const { return lines_.filter(text); }

  private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) lines_ << text;
    }
    static inline QStringList lines_;
    QtMessageHandler previous_;
};

} // namespace dovreliatest
