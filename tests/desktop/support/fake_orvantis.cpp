/*
 * Stands in for a late-bound object server, so that calling code can run without the real one.
 * CreateObject hands out thin objects that pass each call to the one FakeOrvantis that made them,
 * where it is logged as text and answered. A queued answer comes first, then an answerer function,
 * then a default taken from the contract. Calls that export images also write real picture files,
 * so code that opens the result finds something to read. The objects share the fake's log and
 * scripts through a plain pointer, so the fake must outlive them.
 */
#include "tests/desktop/support/fake_orvantis.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace dovreliatest {

using dovrelia::LateBound;
using dovrelia::MethodSpec;
using dovrelia::ValueKind;

class FakeObject : public LateBound {
  public:
    // The name is cut from progId_, not from the parameter, which has already been moved from.
    // "Orvantis." is nine characters long, so "Orvantis.Scene" logs as "Scene".
    FakeObject(FakeOrvantis* fake, QString progId) : fake_(fake), progId_(std::move(progId)) {
        // The four objects log under their class name, any other under its ProgID.
        name_ = progId_.startsWith(QLatin1String("Orvantis.")) ? progId_.mid(9) : progId_;
    }
    std::optional<Value> Call(const QString& name, std::vector<Value>& args,
                              ValueKind result) override {
        return fake_->Called(name_, name, args, result);
    }
    QString Name() const override { return progId_; }

  private:
    FakeOrvantis* fake_;
    QString progId_;
    QString name_;
};

namespace {

// The parameter names of a contract method, in order ("SessionId", "ImageFileName" ...).
QStringList ParamNames(const MethodSpec& spec) {
    QStringList names;
    // The order is kept because callers use a name's index here as its index into the call's
    // arguments.
    for (const QString& p :
         QString::fromLatin1(spec.params).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        names << p.section(QLatin1Char(':'), 0, 0);
    return names;
}

// An index of -1, as indexOf gives for an absent parameter, a short argument list or a value of
// another type all read as 0. WritePicture refuses a size of 0, so such an export fails instead of
// crashing.
int32_t LongArg(const std::vector<Value>& args, int i) {
    if (i < 0 || i >= int(args.size())) return 0;
    if (auto* v = std::get_if<int32_t>(&args[size_t(i)])) return *v;
    return 0;
}

QString TextArg(const std::vector<Value>& args, int i) {
    if (i < 0 || i >= int(args.size())) return {};
    if (auto* v = std::get_if<QString>(&args[size_t(i)])) return *v;
    return {};
}

// A picture of the size asked. Views and previews: a light background with a framed dark
// shape, so that more than one colour shows; selection and outline images: black with white
// marks, as the engine writes them for painting with an exclusive-or.
bool WritePicture(const QString& path, int width, int height, bool marks) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(marks ? Qt::black : QColor(235, 235, 225));
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        // A 400 by 300 picture gets a 200 by 150 shape at (100, 75). The lower bound of 1 keeps a
        // shape in a picture one pixel wide, where the halving gives 0.
        const QRect inner(width / 4, height / 4, std::max(1, width / 2), std::max(1, height / 2));
        if (marks) {
            painter.setPen(Qt::white);
            painter.drawRect(inner);
        } else {
            painter.fillRect(inner, QColor(90, 110, 150));
            painter.setPen(Qt::black);
            painter.drawRect(inner);
        }
    }
    const bool jpeg = path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
                      path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
    return image.save(path, jpeg ? "JPG" : "BMP", jpeg ? 75 : -1);
}

// Writes the pictures of an image export; false when one could not be written.
bool WriteExport(const MethodSpec& spec, const std::vector<Value>& args) {
    const QStringList names = ParamNames(spec);
    // With several matching names the last one counts. With none, -1 makes the path empty, and a
    // single-picture export then returns false.
    int file = -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].endsWith(QLatin1String("ImageFileName"))) file = i;
    const int width = LongArg(args, int(names.indexOf(QStringLiteral("XRes"))));
    const int height = LongArg(args, int(names.indexOf(QStringLiteral("YRes"))));
    const QString path = TextArg(args, file);
    const QString method = QString::fromLatin1(spec.name);
    const bool marks =
        method.contains(QLatin1String("Selection")) || method.contains(QLatin1String("Outline"));
    // For the name "out/x.bmp" and the list "3, 7" this writes out/3.bmp and out/7.bmp. An empty
    // list succeeds with nothing written, and a failure leaves the pictures already written in
    // place.
    if (method == QLatin1String("FileExportCatalogBlockImages")) {
        // One picture per listed block rank, named by the rank, in the folder of the name given.
        const QFileInfo info(path);
        const QString suffix =
            info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        const QString list = TextArg(args, int(names.indexOf(QStringLiteral("BlocksList"))));
        for (const QString& rank : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!WritePicture(info.dir().filePath(rank.trimmed() + suffix), width, height, false))
                return false;
        return true;
    }
    return !path.isEmpty() && WritePicture(path, width, height, marks);
}

bool IsImageExport(const MethodSpec& spec) {
    const QString method = QString::fromLatin1(spec.name);
    return method.contains(QLatin1String("Export")) &&
           ParamNames(spec).contains(QStringLiteral("XRes"));
}

// True becomes -1 as a long, the automation convention, and any long but 0 becomes true. Other
// pairings pass through unchanged, so a scripted answer of another type reaches the caller as it
// is.
Value Convert(const Value& v, ValueKind kind) {
    switch (kind) {
    case ValueKind::Long:
        if (auto* b = std::get_if<bool>(&v)) return int32_t(*b ? -1 : 0);
        return v;
    case ValueKind::Bool:
        if (auto* l = std::get_if<int32_t>(&v)) return *l != 0;
        return v;
    default:
        return v;
    }
}

} // namespace

FakeOrvantis::FakeOrvantis() = default;
FakeOrvantis::~FakeOrvantis() = default;

std::unique_ptr<LateBound> FakeOrvantis::CreateObject(const QString& progId, QString* error) {
    // Logged before the registration check, so refused creations show in the log too.
    log_ << QStringLiteral("CreateObject(\"%1\")").arg(progId);
    if (unregistered_.count(progId)) {
        if (error) *error = QStringLiteral("the class %1 is not registered").arg(progId);
        return nullptr;
    }
    return std::make_unique<FakeObject>(this, progId);
}

QStringList FakeOrvantis::Calls(const QString& prefix) const {
    QStringList out;
    for (const QString& line : log_)
        if (line.startsWith(prefix)) out << line;
    return out;
}

QString FakeOrvantis::Format(const Value& value) {
    if (auto* l = std::get_if<int32_t>(&value)) return QString::number(*l);
    if (auto* d = std::get_if<double>(&value)) return QString::number(*d, 'g', 15);
    if (auto* b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    return QLatin1Char('"') + std::get<QString>(value) + QLatin1Char('"');
}

// The call is logged before any answerer runs, so the log shows the arguments as they came in.
// Scripts are found by the logged name, such as "Scene.StartSession", not by the full ProgID.
std::optional<Value> FakeOrvantis::Called(const QString& object, const QString& method,
                                          std::vector<Value>& args, ValueKind result) {
    QStringList shown;
    for (const Value& v : args)
        shown << Format(v);
    log_ << QStringLiteral("%1.%2(%3)").arg(object, method, shown.join(QStringLiteral(", ")));

    const QString key = object + QLatin1Char('.') + method;
    std::optional<Value> answer;
    // Each queued answer serves one call; once the queue is empty, the answerer for the same key
    // takes over.
    if (auto q = queued_.find(key); q != queued_.end() && !q->second.empty()) {
        answer = q->second.front();
        q->second.pop_front();
    } else if (auto a = answerers_.find(key); a != answerers_.end()) {
        answer = a->second(args);
    }

    const dovrelia::ObjectKind kinds[] = {dovrelia::ObjectKind::Appli, dovrelia::ObjectKind::Scene,
                                          dovrelia::ObjectKind::Catalog,
                                          dovrelia::ObjectKind::Dico};
    const MethodSpec* spec = nullptr;
    for (auto kind : kinds)
        if (object == QLatin1String(dovrelia::ObjectName(kind)))
            spec = dovrelia::FindContractMethod(kind, method);

    if (spec && IsImageExport(*spec)) {
        // A scripted answer that is not a bool, or is false, stands and no picture is written. A
        // scripted true still goes on to write, and the caller gets the outcome of the writing.
        if (answer && !std::get_if<bool>(&*answer)) return Convert(*answer, result);
        if (answer && !std::get<bool>(*answer)) return false;
        return WriteExport(*spec, args);
    }
    if (answer) return Convert(*answer, result);
    if (spec && method == QLatin1String("StartSession")) return sessionId;
    // A contract method with nothing scripted reports failure, so a test must script each success
    // it relies on.
    if (spec) return dovrelia::FailureValue(*spec);
    // Another object's method (the link component): nothing scripted, nothing answered.
    return dovrelia::ZeroValue(result);
}

} // namespace dovreliatest
