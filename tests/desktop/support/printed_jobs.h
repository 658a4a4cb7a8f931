// The printing tests' side: a prompt log that keeps the printer set-up's titles, a private
// printed-jobs folder, and the printed PDF files read back with the system's PDF tools.
#pragma once

#include "desktop/panels/printing.h"
#include "platform/gdi/printer.h"
#include "tests/desktop/support/prompt_log.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>

#include <QString>
#include <QStringList>
#include <QSizeF>

#include <vector>

namespace dovreliatest {

// The prompt log, also keeping the title each printer set-up was asked under; the message
// that names a written PDF file is kept apart and answered by the answer set for it (No: the
// folder is not opened), so that the printing tests follow the questions they ask.
class PrinterPromptLog : public PromptLog {
  public:
    using PromptLog::SetUpPrinter;
    bool SetUpPrinter(const QString& title) override {
        titles_ << title;
        return PromptLog::SetUpPrinter();
    }
    const QStringList& PrinterTitles() const { return titles_; }

    dovrelia::Answer Message(const QString& text, const QString& title, dovrelia::Buttons buttons,
                             dovrelia::Icon icon) override {
        if (!text.startsWith(QString::fromUtf8(dovrelia::kPrintedToFileText)))
            return PromptLog::Message(text, title, buttons, icon);
        written_ << text;
        return writtenAnswer_;
    }
    void OpenFolder(const QString& folder) override { openedFolders_ << folder; }
    // The messages naming a written file, and the folders opened after them.
    const QStringList& WrittenMessages() const { return written_; }
    const QStringList& OpenedFolders() const { return openedFolders_; }
    void AnswerWrittenMessages(dovrelia::Answer answer) { writtenAnswer_ = answer; }

  private:
    QStringList titles_;
    QStringList written_;
    QStringList openedFolders_;
    dovrelia::Answer writtenAnswer_ = dovrelia::Answer::No;
};

// The printed-jobs folder pointed at a folder of the test while it lives; back to the
// default after.
class PrintedJobsFolder {
  public:
    explicit PrintedJobsFolder(const QString& folder);
    ~PrintedJobsFolder();
    PrintedJobsFolder(const PrintedJobsFolder&) = delete;
    PrintedJobsFolder& operator=(const PrintedJobsFolder&) = delete;

    const QString& Path() const { return folder_; }
    // The PDF files written there, by name.
    QStringList Files() const;

  private:
    QString folder_;
};

// The output of a program run to its end (empty when it does not run or fails). Pages of a
// PDF file and each page's size in points, as pdfinfo reads them; the text of one page (from
// 1) or, with 0, of all, as pdftotext reads it; the pictures of one page (their sizes in
// pixels) as pdfimages lists them.
inline PrintedJobsFolder::PrintedJobsFolder(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_);
    platform::SetPrinterFolder(folder_.toStdString());
}

inline PrintedJobsFolder::~PrintedJobsFolder() {
    platform::SetPrinterFolder(std::string());
    QDir(folder_).removeRecursively();
}

inline QStringList PrintedJobsFolder::Files() const {
    return QDir(folder_).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline std::vector<QSizeF> PdfPageSizes(const QString& pdf) {
    const int pages = PdfPageCount(pdf);
    std::vector<QSizeF> sizes;
    if (pages <= 0) return sizes;
    const QString info =
        RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QString::number(pages), pdf});
    const QRegularExpression line(
        QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

inline QString PdfText(const QString& pdf, int page = 0) {
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    return RunTool(QStringLiteral("pdftotext"), args);
}

inline std::vector<QSize> PdfImages(const QString& pdf, int page) {
    const QString list =
        RunTool(QStringLiteral("pdfimages"),
                {QStringLiteral("-list"), QStringLiteral("-f"), QString::number(page),
                 QStringLiteral("-l"), QString::number(page), pdf});
    // "page num type width height ...": two heading lines, then one line a picture.
    std::vector<QSize> images;
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 5 && f[2] == QLatin1String("image"))
            images.emplace_back(f[3].toInt(), f[4].toInt());
    }
    return images;
}

} // namespace dovreliatest
