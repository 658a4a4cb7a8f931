// The automation client: how it passes arguments and reads results (on an object of our own
// that records what reaches it), and the typed facade over the real automation library on
// the private demo copy: every method found with the number of arguments its type information
// lists, texts crossing in the engine's code page, booleans as -1, failure values.
#include "desktop/client/automation_client.h"

#include "platform/com/classes.h"
#include "platform/com/dispatch.h"
#include "platform/com/oleauto.h"
#include "platform/com/typeinfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using dovrelia::AutomationClient;
using dovrelia::LateBound;
using dovrelia::ObjectKind;
using dovrelia::Value;
using dovrelia::ValueKind;

namespace {

// The warning lines written while it lives.
class WarningLog {
  public:
    // Qt takes a plain function as handler, so the lines reach this object through the static
    // lines_. Only one log may live at a time: a second inside the first would set lines_ to null
    // when it ends, and the outer one would record nothing more.
    WarningLog() {
        lines_ = &lines;
        previous_ = qInstallMessageHandler(&Handler);
    }
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    QStringList lines;

  private:
    // Nothing is passed on to the previous handler: while a log lives, warnings go to its list and
    // messages of other types are dropped, so neither reaches the test's output.
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (lines_ && type == QtWarningMsg) lines_->append(text);
    }
    static inline QStringList* lines_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// An automation object of our own: it records how each argument reached it and counts the
// name look-ups it is asked.
class RecordingObject : public platform::com::DispatchObject {
  public:
    struct Seen {
        // The types are kept with their flags, so VT_BYREF | VT_I4 and a bare VT_I4 stay
        // distinguishable.
        std::vector<VARTYPE> types;
        QStringList values; // each argument as the callee reads it, first argument first
    };

    explicit RecordingObject(std::vector<platform::com::DispatchMember> members)
        : DispatchObject(std::move(members)) {}

    // The count rises before the base class answers, so a look-up that finds nothing is counted
    // too.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                          DISPID* ids) override {
        ++lookUps;
        return DispatchObject::GetIDsOfNames(riid, names, count, locale, ids);
    }

    int lookUps = 0;
};

// An argument passed by value becomes a marker text instead of being read, so a comparison of
// values fails visibly rather than following a pointer that is not there.
QString ArgText(const VARIANT* a) {
    if (!(a->vt & VT_BYREF)) return QStringLiteral("<by value>");
    // The mask takes VT_BYREF off, leaving the plain type: VT_BYREF | VT_BOOL goes to the VT_BOOL
    // case, where the 16-bit value prints as -1 for true.
    switch (a->vt & VT_TYPEMASK) {
    case VT_I4:
        return QString::number(*a->plVal);
    case VT_R8:
        return QString::number(*a->pdblVal);
    case VT_BOOL:
        return QString::number(*a->pboolVal);
    case VT_BSTR:
        // The length comes from the string itself and not from a terminator. SysStringLen gives 0
        // for a null BSTR, so null and empty both read as an empty text.
        return QString::fromUtf16(*a->pbstrVal, qsizetype(SysStringLen(*a->pbstrVal)));
    default:
        return QStringLiteral("<type %1>").arg(a->vt);
    }
}

// A recording object with the members "Echo" (records its arguments, answers the next value
// set), "Fail" (answers an exception) and "Throw" (its handler throws).
struct Recorder {
    RecordingObject::Seen seen;
    // The recorder owns this value: Answer and the destructor clear it, and Echo hands out copies.
    VARIANT next;
    RecordingObject* object = nullptr;
    std::unique_ptr<LateBound> bound;

    // The Echo handler keeps `this`, so a recorder has to stay where it was built. It can be
    // neither copied nor moved, because it holds a unique_ptr and declares a destructor.
    Recorder() {
        VariantInit(&next);
        next = platform::com::MakeI4(1);
        using platform::com::DispatchCall;
        std::vector<platform::com::DispatchMember> members;
        members.push_back({"Echo", DISPATCH_METHOD, 0, 32, [this](DispatchCall& call) {
                               // Each call starts a new record, so `seen` tells of the last call
                               // only.
                               seen = {};
                               for (UINT i = 0; i < call.Count(); ++i) {
                                   seen.types.push_back(call.Arg(i)->vt);
                                   seen.values.append(ArgText(call.Arg(i)));
                               }
                               // VariantCopy duplicates a string too, so `next` remains whole for
                               // further calls and is freed by the recorder alone.
                               VARIANT copy;
                               VariantInit(&copy);
                               VariantCopy(&copy, &next);
                               call.Return(copy);
                               return S_OK;
                           }});
        members.push_back({"Fail", DISPATCH_METHOD, 0, 32, [](DispatchCall& call) {
                               return call.Fail("Test.Recorder", "nothing done");
                           }});
        members.push_back({"Throw", DISPATCH_METHOD, 0, 32, [](DispatchCall&) -> HRESULT {
                               // The exception leaves the handler as a C++ exception. The failures
                               // test expects the caller to get no value and one warning line with
                               // this text, not the exception.
                               throw std::runtime_error("thrown by the server");
                           }});
        object = new RecordingObject(std::move(members));
        object->AddRef(); // ours, to see the client let its own go
        bound = dovrelia::MakeLateBound(object, QStringLiteral("Test.Recorder"));
    }
    ~Recorder() {
        // The client lets go first, while the recorder's own reference still keeps the object
        // alive, and the handlers that point into this recorder are not called afterwards.
        bound.reset();
        object->Release();
        VariantClear(&next);
    }
    // Takes the value over without copying it, so the caller must not clear it afterwards. The
    // value set before is freed first.
    void Answer(VARIANT value) {
        VariantClear(&next);
        next = value;
    }
    // The arguments are taken by value so that a test can write them as a brace list in the call.
    std::optional<Value> Call(const char* name, std::vector<Value> args, ValueKind kind) {
        return bound->Call(QString::fromLatin1(name), args, kind);
    }
};

TEST(LateBound, PassesEveryArgumentByReferenceFirstArgumentFirst) {
    Recorder r;
    // The Ω matters: the real library turns it into "?" further down, so its arrival here shows
    // that the client itself passes the text on without loss.
    const QString text = QStringLiteral("Sélectionner &tout Ω");
    const auto answer = r.Call("Echo",
                               {Value(int32_t(-7)), Value(2.5), Value(true), Value(false),
                                Value(text), Value(QString()), Value(int32_t(2147483647))},
                               ValueKind::Long);
    // An assertion that stops the test, because the next line reads the optional's content.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, Value(int32_t(1)));
    const std::vector<VARTYPE> types = {VT_BYREF | VT_I4,   VT_BYREF | VT_R8,   VT_BYREF | VT_BOOL,
                                        VT_BYREF | VT_BOOL, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR,
                                        VT_BYREF | VT_I4};
    EXPECT_EQ(r.seen.types, types);
    // Booleans as the automation values -1 and 0; the text in UTF-16, whole.
    EXPECT_EQ(r.seen.values, QStringList({"-7", "2.5", "-1", "0", text, "", "2147483647"}));

    // No argument at all.
    ASSERT_TRUE(r.Call("Echo", {}, ValueKind::Long).has_value());
    // The call before left seven types in the record, so an empty list proves that the handler ran
    // again and got no argument.
    EXPECT_TRUE(r.seen.types.empty());
}

TEST(LateBound, ConvertsTheResultToTheKindAskedOrFails) {
    using platform::com::MakeBool;
    using platform::com::MakeBstr;
    using platform::com::MakeI4;
    using platform::com::MakeR8;
    struct Case {
        VARIANT answer;
        ValueKind kind;
        std::optional<Value> expected;
    };
    // The cases go both ways between numbers and texts. 1e12 is a valid double but lies beyond the
    // largest 32-bit integer, 2147483647, so it must fail rather than wrap, and "abc" is no number
    // at all. In "S\xE9l" the escape ends at E9 because "l" is no hexadecimal digit; a letter from
    // a to f there would be read as part of it.
    Case cases[] = {
        {MakeI4(42), ValueKind::Long, Value(int32_t(42))},
        {MakeI4(42), ValueKind::Text, Value(QStringLiteral("42"))},
        {MakeBstr("12"), ValueKind::Long, Value(int32_t(12))},
        {MakeBstr("S\xE9l"), ValueKind::Text, Value(QStringLiteral("Sél"))},
        {MakeBool(true), ValueKind::Bool, Value(true)},
        {MakeI4(0), ValueKind::Bool, Value(false)},
        {MakeI4(-1), ValueKind::Bool, Value(true)},
        {MakeR8(2.5), ValueKind::Long, Value(int32_t(2))}, // halves to even
        {MakeR8(0.25), ValueKind::Double, Value(0.25)},
        {MakeBstr("abc"), ValueKind::Long, std::nullopt},
        {MakeR8(1e12), ValueKind::Long, std::nullopt},
    };
    for (Case& c : cases) {
        Recorder r;
        // From here the recorder owns any string in the case's answer and frees it at the end of
        // the round. Each case therefore serves once, and below only its type number is read.
        r.Answer(c.answer);
        WarningLog log;
        const auto answer = r.Call("Echo", {Value(int32_t(1))}, c.kind);
        EXPECT_EQ(answer, c.expected) << "answer of type " << c.answer.vt;
        // A result that does not convert is a failure with one line about it.
        EXPECT_EQ(log.lines.size(), c.expected ? 0 : 1) << log.lines.join('\n').toStdString();
        // The expectation on the count does not stop the test, so the list is checked again before
        // its first line is read.
        if (!c.expected && !log.lines.isEmpty()) {
            EXPECT_TRUE(log.lines[0].contains("Test.Recorder.Echo")) << log.lines[0].toStdString();
            // The last digit is left open because the two failing cases differ: a type mismatch is
            // 0x80020005 and an overflow is 0x8002000A.
            EXPECT_TRUE(log.lines[0].contains("HRESULT 0x8002000")) << log.lines[0].toStdString();
        }
    }
}

TEST(LateBound, FailuresGiveNothingAndOneLineNamingObjectMethodAndResult) {
    // The three fail at different points: the unknown name at its look-up (DISP_E_UNKNOWNNAME),
    // "Fail" in the call with an error description (DISP_E_EXCEPTION), "Throw" by a C++ exception.
    // The description or the exception's text must reach the warning line.
    struct Case {
        const char* method;
        const char* hresult;
        const char* also;
    } cases[] = {
        {"NoSuchMethod", "HRESULT 0x80020006", ""},
        {"Fail", "HRESULT 0x80020009", "nothing done"},
        {"Throw", "", "thrown by the server"},
    };
    for (const Case& c : cases) {
        Recorder r;
        WarningLog log;
        EXPECT_EQ(
            r.Call(c.method, {Value(int32_t(3)), Value(QStringLiteral("x"))}, ValueKind::Bool),
            std::nullopt)
            << c.method;
        // Stops the test when the count is wrong, since lines[0] is read next.
        ASSERT_EQ(log.lines.size(), 1) << c.method;
        const QString& line = log.lines[0];
        EXPECT_TRUE(line.contains(QStringLiteral("Test.Recorder.") + c.method))
            << line.toStdString();
        EXPECT_TRUE(line.contains(c.hresult)) << line.toStdString();
        EXPECT_TRUE(line.contains(c.also)) << line.toStdString();
    }
}

TEST(LateBound, AsksEachNameOnceAndReleasesItsObject) {
    // Held by pointer so that the recorder can be destroyed in the middle of the test and the
    // object's count looked at afterwards.
    auto r = std::make_unique<Recorder>();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(r->Call("Echo", {}, ValueKind::Long).has_value());
        // Takes in the warning each failed call writes. It lives for one round only, so the
        // handler is put back before the next.
        WarningLog quiet;
        EXPECT_FALSE(r->Call("Missing", {}, ValueKind::Long).has_value());
    }
    // Six calls were made, three for each name. A client that kept only the names it found would
    // show four look-ups here: one for "Echo" and three for "Missing".
    EXPECT_EQ(r->object->lookUps, 2) << "one look-up for each name, the unknown one too";
    // Names are kept as they were asked: the object matches them without regard to case.
    ASSERT_TRUE(r->Call("ECHO", {}, ValueKind::Long).has_value());
    EXPECT_EQ(r->object->lookUps, 3);

    // The client holds one reference and lets it go with itself.
    RecordingObject* object = r->object;
    // The test's own reference keeps the object readable after the recorder has gone. Three are
    // then held, by client, recorder and test; the reset drops two, so the last Release answers 0.
    // Any other answer means the client kept a reference or dropped one too many.
    object->AddRef();
    r.reset(); // the client's reference and the recorder's own go
    EXPECT_EQ(object->Release(), 0u);
}

// ---------------------------------------------------------------------------------------
// The real automation library

class AutomationOnDemo : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_ORVANTIS), S_OK); }
    void TearDown() override {
        // The order counts: sessions are ended while the client still has its objects, the client
        // then releases them, and only after that is the library unregistered and unloaded. A test
        // that ends a session itself must take it off this list.
        for (int32_t id : sessions_)
            if (client_) client_->Appli().EndSession(id);
        client_.reset();
        // The result is not checked, because one of the tests has already unregistered the library
        // by itself.
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        CoFreeUnusedLibraries();
    }
    // The client with its four objects and a session on the demo installation.
    int32_t Start() {
        client_ = std::make_unique<AutomationClient>();
        QString error;
        // GoogleTest's ASSERT macros work only in functions returning void, so a failure here is
        // recorded and 0 is returned. Callers must therefore assert that the id is not 0 before
        // using it.
        EXPECT_TRUE(client_->CreateObjects(&error)) << error.toStdString();
        if (!client_->HasObjects()) return 0;
        const int32_t id = client_->Appli().StartSession(QStringLiteral("SPACE.INI"));
        // A start that failed gives 0, which is no session and must not be ended in TearDown.
        if (id != 0) sessions_.push_back(id);
        return id;
    }
    std::unique_ptr<AutomationClient> client_;
    std::vector<int32_t> sessions_;
};

// An object's type information, or null.
ITypeInfo* TypeInfoOf(IDispatch* object) {
    // The caller receives a reference of its own and has to release it.
    void* info = nullptr;
    return object->GetTypeInfo(0, 0x409, &info) == S_OK ? static_cast<ITypeInfo*>(info) : nullptr;
}

TEST_F(AutomationOnDemo, EveryContractMethodIsFoundWithTheArgumentCountItsTypeInformationLists) {
    // S_FALSE, the answer when COM is already initialised on the thread, is a success as well,
    // hence the comparison with 0 instead of S_OK. Each success needs its CoUninitialize, which
    // stands at the end.
    ASSERT_TRUE(CoInitialize(nullptr) >= 0);
    for (ObjectKind kind :
         {ObjectKind::Appli, ObjectKind::Scene, ObjectKind::Catalog, ObjectKind::Dico}) {
        const QString progId = dovrelia::ProgId(kind);
        const std::u16string wideId(reinterpret_cast<const char16_t*>(progId.utf16()),
                                    size_t(progId.size()));
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(wideId.c_str(), &clsid), S_OK) << progId.toStdString();
        void* made = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &made),
                  S_OK);
        auto* object = static_cast<IDispatch*>(made);
        ITypeInfo* info = TypeInfoOf(object);
        ASSERT_NE(info, nullptr) << progId.toStdString();

        // The type information's functions by member id.
        std::map<MEMBERID, SHORT> params;
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        for (UINT f = 0; f < attr->cFuncs; ++f) {
            FUNCDESC* desc = nullptr;
            ASSERT_EQ(info->GetFuncDesc(f, &desc), S_OK);
            // Keyed by member id, the number through which the object's own look-up and its type
            // information are compared below.
            params[desc->memid] = desc->cParams;
            info->ReleaseFuncDesc(desc);
        }
        // Released only after the loop, whose bound is read from attr->cFuncs.
        info->ReleaseTypeAttr(attr);

        int methods = 0;
        for (const auto& m : dovrelia::ContractMethods()) {
            if (m.object != kind) continue;
            ++methods;
            // Widened one character at a time, which is right for plain ASCII names only. The copy
            // is also needed because LPOLESTR points to characters that are not const.
            std::u16string name(m.name, m.name + std::strlen(m.name));
            LPOLESTR names[1] = {name.data()};
            DISPID id = DISPID_UNKNOWN;
            EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK)
                << progId.toStdString() << "." << m.name;
            MEMBERID member = MEMBERID_NIL;
            ASSERT_EQ(info->GetIDsOfNames(names, 1, &member), S_OK)
                << progId.toStdString() << "." << m.name << " is not in the type information";
            // The object and its type information must give one name the same id; otherwise the
            // count compared below would belong to another method.
            EXPECT_EQ(member, id) << m.name;
            // Checked before the map is read with [], which would add a missing id with a count of
            // 0 and let a method without parameters pass.
            ASSERT_EQ(params.count(member), 1u) << m.name;
            EXPECT_EQ(dovrelia::ParamCount(m), params[member])
                << progId.toStdString() << "." << m.name;
        }
        // Without this, a kind for which the contract lists no method would pass with nothing
        // compared.
        EXPECT_GT(methods, 0);
        info->Release();
        object->Release();
    }
    CoUninitialize();
}

TEST_F(AutomationOnDemo, TextsCrossInTheEnginesCodePage) {
    const int32_t id = Start();
    ASSERT_NE(id, 0);
    auto& dico = client_->Dico();
    const QString key = QStringLiteral("Sélectionner &tout");
    EXPECT_TRUE(dico.InsertLine(id, QStringLiteral("Menu"), key));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("DICO.LNG"));
    ASSERT_TRUE(dico.FileSave(id, file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // In the engine's code page "é" is the single byte E9, while UTF-8 would write C3 A9. The
    // bytes are compared raw, since decoding the file could hide which of the two was written.
    EXPECT_TRUE(bytes.contains(QByteArray("S\xE9lectionner &tout"))) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains(QByteArray("S\xC3\xA9l"))) << "no UTF-8 in the file";
    EXPECT_EQ(dico.GetStringFromKey(id, key, QStringLiteral("FRA")), key);

    // A character the code page lacks arrives as "?": the key without a text comes back so.
    EXPECT_EQ(dico.GetStringFromKey(id, QStringLiteral("Ωmega é"), QStringLiteral("FRA")),
              QStringLiteral("?mega é"));
}

TEST_F(AutomationOnDemo, ModifyTrueReachesTheEngineAsMinusOne) {
    const int32_t id = Start();
    ASSERT_NE(id, 0);
    auto& scene = client_->Scene();
    // A demo base unit dropped on the plan.
    const int32_t unit =
        scene.EditPlaceObjectPixel(id, QStringLiteral("DEMO.CAT"), QStringLiteral("MB1P060"), 0, -1,
                                   -1, -1, 800, 600, 300, 200, 0, -1, 0.0, 0, 0, 0);
    // An object's id may be 0, so failure shows only as a negative number.
    ASSERT_GE(unit, 0);
    const QString config = scene.ObjectGetFinishesConfig(id, unit);
    ASSERT_TRUE(config.contains(QStringLiteral(";;"))) << config.toStdString();
    ASSERT_NE(config, QStringLiteral(";;"));

    // Modify 0 works the change out and leaves the object as it was.
    const QString changed = scene.ObjectModifyFinishesConfig(id, unit, 1, 1, 0);
    ASSERT_FALSE(changed.isEmpty());
    // The change has to differ from the present configuration; if it did not, the comparisons
    // below would hold whether or not anything was applied.
    ASSERT_NE(changed, config);
    EXPECT_EQ(scene.ObjectGetFinishesConfig(id, unit), config);
    // Modify -1, the automation True, applies it.
    EXPECT_EQ(scene.ObjectModifyFinishesConfig(id, unit, 1, 1, -1), changed);
    // Both calls answer the same text, so only reading the object again tells a change applied
    // from one merely worked out.
    EXPECT_EQ(scene.ObjectGetFinishesConfig(id, unit), changed);
}

TEST_F(AutomationOnDemo, CallsOnAnEndedSessionAnswerTheContractsFailureValues) {
    const int32_t id = Start();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(client_->Appli().EndSession(id));
    // The session has been ended here, so TearDown must not end it a second time.
    sessions_.clear();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WarningLog quiet;
    auto& scene = client_->Scene();
    EXPECT_EQ(scene.EditPlaceObjectPixel(id, QStringLiteral("DEMO.CAT"), QStringLiteral("MB1P060"),
                                         0, -1, -1, -1, 800, 600, 300, 200, 0, -1, 0.0, 0, 0, 0),
              -1);
    // The count fails with 0, so a loop over the ranks simply does nothing, while the functions
    // answering an id fail with -1 because 0 can be an object.
    EXPECT_EQ(scene.SceneGetObjectsNb(id), 0);
    EXPECT_EQ(scene.SceneGetObjectId(id, 1), -1);
    EXPECT_FALSE(scene.FileSave(id, folder.filePath(QStringLiteral("x.scn"))));
    EXPECT_EQ(scene.ObjectGetFinishesConfig(id, 1), QString());
    EXPECT_EQ(client_->Catalog().TableGetLinesNb(id, 2, 0), -1);
    EXPECT_FALSE(client_->Dico().FileSave(id, folder.filePath(QStringLiteral("d.lng"))));
    // The answer false would not by itself show that no file was begun, so the folder is looked at
    // too.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(AutomationOnDemo, EveryContractMethodTakesTheArgumentsTheClientPasses) {
    const int32_t id = Start();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(client_->Appli().EndSession(id));
    sessions_.clear();
    // Each method once, on the ended session, with arguments of its contract's kinds: the
    // library may refuse the session, never the number or the kinds of the arguments.
    for (const auto& m : dovrelia::ContractMethods()) {
        std::vector<Value> args;
        // Each entry is a name, a colon and a kind letter: "SessionId:L X:L OXYAngle:D" gives
        // three entries, and the last character of each chooses the argument's kind.
        const QStringList params = QString::fromLatin1(m.params).split(' ', Qt::SkipEmptyParts);
        for (const QString& p : params) {
            switch (p.back().toLatin1()) {
            case 'L':
                // Only the session's parameter gets the real, ended id; the other whole numbers
                // are 0.
                args.emplace_back(p.startsWith(QStringLiteral("SessionId")) ? id : int32_t(0));
                break;
            case 'D':
                args.emplace_back(0.0);
                break;
            case 'B':
                args.emplace_back(true); // ShowMessages(True) is the engine's own state
                break;
            default:
                args.emplace_back(QString());
            }
        }
        // A new log for each method, so a refusal found below belongs to the method just called.
        WarningLog log;
        // Invoke answers a plain value even when the call fails, so a refusal can be seen only in
        // the log. In the condition below the name is tested before std::get, which throws when
        // the value is of another kind.
        const Value answer = client_->Invoke(m, args);
        // A session the loop opened (StartSession of the empty name) is ended again.
        if (m.object == dovrelia::ObjectKind::Appli && QLatin1String(m.name) == "StartSession" &&
            std::get<int32_t>(answer) > 0)
            client_->Appli().EndSession(std::get<int32_t>(answer));
        // These codes mean, in order, a wrong number of arguments, a type mismatch, an unknown
        // name, an unknown parameter and an unknown member. Any other failure is accepted, since
        // the session has ended.
        for (const QString& line : log.lines)
            for (const char* refused :
                 {"0x8002000E", "0x80020005", "0x80020006", "0x80020004", "0x80020003"})
                EXPECT_FALSE(line.contains(QLatin1String(refused)))
                    << dovrelia::ObjectName(m.object) << "." << m.name << ": "
                    << line.toStdString();
    }
}

TEST_F(AutomationOnDemo, AnUnregisteredProgIdGivesNoObjectAndSaysWhich) {
    AutomationClient client;
    QString error;
    EXPECT_EQ(client.CreateObject(QStringLiteral("Orvex.NotRegistered"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("Orvex.NotRegistered"))) << error.toStdString();

    // Without the library registered, the four objects are not made, the first one named.
    platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
    // Emptied so that the message of the first failure cannot satisfy the check on the second.
    error.clear();
    EXPECT_FALSE(client.CreateObjects(&error));
    EXPECT_FALSE(client.HasObjects());
    EXPECT_TRUE(error.contains(QStringLiteral("Orvantis.Appli"))) << error.toStdString();
    // Typed calls then answer failure values.
    WarningLog quiet;
    // With no object behind it, each call gives its own failure value: 0 for a session, -1 for an
    // object.
    EXPECT_EQ(client.Appli().StartSession(QStringLiteral("SPACE.INI")), 0);
    EXPECT_EQ(client.Scene().GetPointedObject(1, 10, 10, 1, 1, -1), -1);
}

TEST_F(AutomationOnDemo, AnyObjectIsCalledByNameThroughTheSameClient) {
    // What the link component gets: an object by ProgID, one method by name.
    AutomationClient client;
    QString error;
    std::unique_ptr<LateBound> appli =
        client.CreateObject(QStringLiteral("Orvantis.Appli"), &error);
    ASSERT_NE(appli, nullptr) << error.toStdString();
    EXPECT_EQ(appli->Name(), QStringLiteral("Orvantis.Appli"));
    std::vector<Value> args{Value(QStringLiteral("SPACE.INI"))};
    const auto id = appli->Call(QStringLiteral("StartSession"), args, ValueKind::Long);
    // Two checks are needed: the call may fail and give no value, or succeed and answer 0, which
    // is a session that did not start.
    ASSERT_TRUE(id.has_value());
    ASSERT_NE(std::get<int32_t>(*id), 0);
    // The answer goes back as an argument unchanged, as it is already a whole-number Value. This
    // session is not in the fixture's list, so it has to be ended here.
    std::vector<Value> end{*id};
    EXPECT_EQ(appli->Call(QStringLiteral("EndSession"), end, ValueKind::Bool), Value(true));
}

} // namespace
