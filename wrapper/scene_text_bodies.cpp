// Bodies of the Scene class's keyword texts and heading tables: the scanning of
// wrapper/scene_texts.h fed with the engine's answers. Each body binds the exports it needs
// before it reads anything, so that a missing one raises the frame's error and nothing else is
// done.
#include "engine/api/exports/application.h"
#include "engine/api/exports/catalogue_dictionary.h"
#include "engine/api/exports/catalogue_files.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_headings.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "wrapper/method_body.h"
#include "wrapper/scene_texts.h"

#include <mutex>
#include <random>
#include <vector>

namespace orvantis {

namespace {

using texts::TableTemplates;

// The engine is told this size or a buffer's own smaller one where the export takes a size. For
// the exports that take none, the constant has to cover the longest text they write, so such a
// room must not be lowered to save memory.
constexpr int kKeywordRoom = 32768;   // what the keyword and information exports may write
constexpr int kFileTextRoom = 32000;  // a text file's first 31,999 characters
constexpr int kCatalogueRoom = 260;   // a generic's catalogue name, written without a size
constexpr int kLanguageRoom = 128;
constexpr int kFinishTypeRoom = 1024; // a finish type's name, written without a size
constexpr int kFinishCodeRoom = 32;
constexpr int kFinishNameRoom = 128;
constexpr int kViewModeReal3D = 4;

// Copies up to the first NUL, so the buffer must hold one somewhere. Callers fill it with zeros,
// or clear its first character before the export runs, so that an export that writes nothing reads
// back as "".
std::string BufferText(const std::vector<char>& b) {
    return std::string(b.data());
}

// The exports the keyword texts read, bound once per call.
struct KeywordExports {
    // Null until bound. After BindScene alone the two object pointers stay null, so an Expander
    // made from that set may expand scene texts but must not be asked for ObjectKeyword or
    // ObjectText.
    decltype(&SS0001) sceneKeyword = nullptr;
    decltype(&SO1000) objectKeyword = nullptr;
    decltype(&SO1023) objectImage = nullptr;

    // Enough for SceneKeyword and SceneText. On false the caller returns *hr, which the lookup has
    // set.
    bool BindScene(const BodyCall& c, HRESULT* hr) {
        sceneKeyword = c.Export<decltype(SS0001)>("SS0001", hr);
        return sceneKeyword != nullptr;
    }
    // The && stops at the first export that is missing, so *hr keeps that failure and no later
    // lookup can overwrite it.
    bool BindAll(const BodyCall& c, HRESULT* hr) {
        return BindScene(c, hr) &&
               (objectKeyword = c.Export<decltype(SO1000)>("SO1000", hr)) != nullptr &&
               (objectImage = c.Export<decltype(SO1023)>("SO1023", hr)) != nullptr;
    }
};

// The keyword texts of one session, with one buffer for every value read.
class Expander {
  public:
    // The exports are held by reference: the KeywordExports must outlive the Expander. The bodies
    // declare it just before, in the same scope.
    Expander(const KeywordExports& e, LONG session) : e_(e), session_(session), buffer_(kKeywordRoom) {}

    // What SceneGetKeywordInfo answers: the keyword expanded, "" when it cannot be.
    std::string SceneKeyword(std::string_view keyword) {
        std::string out;
        AppendSceneKeyword(keyword, &out);
        return out;
    }
    // On failure nothing is appended, so within SceneText an expression the engine cannot read
    // vanishes from the result. ObjectText differs here: it puts such an expression back as
    // written.
    void AppendSceneKeyword(std::string_view keyword, std::string* out) {
        buffer_[0] = 0;
        // The view is a slice of a longer text with no NUL at its end, hence the copy into a
        // string before c_str() goes to the engine.
        if (e_.sceneKeyword(session_, std::string(keyword).c_str(), buffer_.data(), kKeywordRoom))
            out->append(buffer_.data());
    }
    // The text around the expressions is copied unchanged, and a value that itself holds "@" is
    // not expanded again, since it goes straight to *out.
    void SceneText(std::string_view text, std::string* out) {
        texts::ExpandKeywords(
            text, [&](std::string_view x, std::string* o) { AppendSceneKeyword(x, o); }, out);
    }

    // What ObjectGetKeywordInfo answers, and whether the engine could read the keyword.
    bool ObjectKeyword(int32_t object, std::string_view keyword, std::string* out) {
        // Cleared first, so that a value left by the previous keyword is not taken for this one
        // when the export answers success without writing.
        buffer_[0] = 0;
        if (!e_.objectKeyword(session_, object, std::string(keyword).c_str(), buffer_.data(),
                              kKeywordRoom))
            return false;
        // Reached only on success: *out is untouched when the answer is false, which lets
        // ObjectText append the expression itself instead.
        out->append(buffer_.data());
        return true;
    }
    // Drops the success flag, so an unreadable keyword and an empty value both come back as "".
    // The article table relies on this when it takes an empty price for no price.
    std::string ObjectKeyword(int32_t object, std::string_view keyword) {
        std::string out;
        ObjectKeyword(object, keyword, &out);
        return out;
    }

    // Expanding can write files: an image expression exports a picture of the object and leaves
    // the object's catalogue reference in the text. imagesDir is joined to the file name as it is,
    // so it must end with its own separator: "C:\img\" and reference "AB/12" give
    // "C:\img\AB_12.JPG".
    void ObjectText(int32_t object, std::string_view text, const std::string& imagesDir, LONG xRes,
                    LONG yRes, std::string* out) {
        texts::ExpandKeywords(
            text,
            [&](std::string_view x, std::string* o) {
                switch (texts::ClassifyObjectExpression(x)) {
                case texts::ObjectExpression::Image: {
                    // ObjectKeyword returns a copy, so the shared buffer may be used again while
                    // the reference is still needed for both the file name and the text.
                    const std::string reference =
                        ObjectKeyword(object, "@Object.CatalogueReference()");
                    // The reference comes from catalogue data: it names the file, never the
                    // folder it goes to.
                    const std::string file =
                        imagesDir + texts::SafeFileName(reference) + ".JPG";
                    // The export's answer is not looked at: the reference goes into the text
                    // whether or not a picture was written.
                    e_.objectImage(session_, object, 1, kViewModeReal3D, file.c_str(), xRes, yRes,
                                   "", 0, 75, 2);
                    // The reference is appended as the catalogue spells it, not in the form
                    // SafeFileName gave it for the file: "AB/12" stays "AB/12" here.
                    o->append(reference);
                    break;
                }
                case texts::ObjectExpression::Random:
                    o->append(std::to_string(NextRandom()));
                    break;
                case texts::ObjectExpression::Keyword:
                    // An expression the engine cannot read stays as written, so that text such
                    // as an address before a later ")" is not lost.
                    if (!ObjectKeyword(object, x, o)) o->append(x);
                    break;
                }
            },
            out);
    }

  private:
    // The library's one generator, never seeded: the same numbers in every process.
    static int NextRandom() {
        // Each draw changes the generator, which all sessions and threads of the process share, so
        // the lock is held over the draw.
        static std::mutex lock;
        static std::mt19937 generator;
        std::lock_guard<std::mutex> hold(lock);
        // A value from 0 up to 1, made from 32 random bits.
        const double x = std::generate_canonical<double, 32>(generator);
        // Maps to 0 through 31999: 0.5 gives 16000. The min keeps the top of the range even if the
        // library rounds its result up to exactly 1.0, which would give 32000.
        return std::min(int(x * 32000), 31999);
    }

    const KeywordExports& e_;
    LONG session_;
    // Shared by the scene and object keywords, so each value has to be copied out before the next
    // one is read, and one Expander must not serve two threads at once.
    std::vector<char> buffer_;
};

// Reads the arguments of a body in order; the first failure is kept.
struct Args {
    // Held by reference: an Args is meant to live inside the body that made it.
    const BodyCall& c;
    HRESULT hr = S_OK;
    // Position of the next argument. It moves on after a failure too, so it matches the number of
    // reads made so far.
    UINT next = 0;
    // After a failure this and the other readers return a zero, false or empty value without
    // asking the frame. A body can therefore read its whole list and test hr once, but it must do
    // so before using any value.
    LONG Long() {
        LONG v = 0;
        if (SUCCEEDED(hr)) hr = c.Long(next, &v);
        ++next;
        return v;
    }
    bool Bool() {
        bool v = false;
        if (SUCCEEDED(hr)) hr = c.Bool(next, &v);
        ++next;
        return v;
    }
    std::string Text() {
        std::string v;
        if (SUCCEEDED(hr)) hr = c.Text(next, &v);
        ++next;
        return v;
    }
};

// A text file's first 31,999 characters up to its first NUL; "" for an empty name or a file
// that cannot be read.
std::string ReadTextFile(decltype(&F10000) read, const std::string& name) {
    // Answered here, so the engine is not asked to open a file without a name.
    if (name.empty()) return {};
    std::vector<char> buffer(kFileTextRoom, 0);
    if (!read(name.c_str(), buffer.data(), kFileTextRoom)) return {};
    // Ends the text when the export has filled the whole room; a shorter text ends at its own NUL
    // earlier.
    buffer.back() = 0;
    return BufferText(buffer);
}

// Arguments are read first, then the exports are bound, so a bad argument is reported before a
// missing export. Image expressions in the text write their files before the expanded text is
// returned.
HRESULT ObjectGetKeywordsText(const BodyCall& c) {
    Args a{c};
    // Separate declarators are evaluated from left to right, which Args depends on. Calls to
    // a.Long() placed among a function's arguments would have no fixed order and could swap
    // session and object.
    const LONG session = a.Long(), object = a.Long();
    const std::string text = a.Text(), imagesDir = a.Text();
    const LONG xRes = a.Long(), yRes = a.Long();
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    KeywordExports e;
    if (!e.BindAll(c, &hr)) return hr;
    Expander x(e, session);
    std::string out;
    x.ObjectText(object, text, imagesDir, xRes, yRes, &out);
    c.call.ReturnString(out);
    return S_OK;
}

// Binds just the scene export. The text has no object, so an "@Object.3D" expression is not
// treated as an image here: it goes to the engine like any other keyword.
HRESULT SceneGetKeywordsText(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long();
    const std::string text = a.Text();
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    KeywordExports e;
    if (!e.BindScene(c, &hr)) return hr;
    Expander x(e, session);
    std::string out;
    // A first guess that spares regrowing for plain text; longer values still make the string
    // grow.
    out.reserve(text.size());
    x.SceneText(text, &out);
    c.call.ReturnString(out);
    return S_OK;
}

// An unreadable or unnamed file is no error: ReadTextFile gives "", the expansion of that is "",
// and the call succeeds.
HRESULT SceneGetKeywordsTextFromFiles(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long();
    const std::string file = a.Text();
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    KeywordExports e;
    auto* read = c.Export<decltype(F10000)>("F10000", &hr);
    // When the first export is missing, the || keeps BindScene from running and replacing the
    // failure in hr.
    if (!read || !e.BindScene(c, &hr)) return hr;
    Expander x(e, session);
    std::string out;
    x.SceneText(ReadTextFile(read, file), &out);
    c.call.ReturnString(out);
    return S_OK;
}

// The article table, its four templates given as texts.
HRESULT ArticlesTable(const BodyCall& c, LONG session, LONG heading, bool factorized,
                      const TableTemplates& t, const std::string& imagesDir, LONG xRes, LONG yRes) {
    HRESULT hr = S_OK;
    KeywordExports e;
    if (!e.BindAll(c, &hr)) return hr;
    // Each lookup is made only if the one before it succeeded. hr therefore holds the first
    // failure, and testing the last pointer is enough to know that all six are there.
    auto* parentsNb = c.Export<decltype(SH1000)>("SH1000", &hr);
    auto* parentId = parentsNb ? c.Export<decltype(SH1001)>("SH1001", &hr) : nullptr;
    auto* occurrences = parentId ? c.Export<decltype(SH1002)>("SH1002", &hr) : nullptr;
    auto* info = occurrences ? c.Export<decltype(SO1002)>("SO1002", &hr) : nullptr;
    auto* childrenNb = info ? c.Export<decltype(SO1014)>("SO1014", &hr) : nullptr;
    auto* childId = childrenNb ? c.Export<decltype(SO1015)>("SO1015", &hr) : nullptr;
    if (!childId) return hr;
    const int flatFactorized = factorized ? -1 : 0;
    Expander x(e, session);
    // Apart from the Expander's buffer, so that reading an object's information leaves a keyword
    // value alone.
    std::vector<char> infoBuffer(kKeywordRoom);
    // The functions set below capture this call's locals by reference. The source is valid only
    // until this function returns, which is enough because texts::ArticlesTable has finished with
    // it by then.
    texts::ArticleTableSource s;
    // The class counts headings from 1 and the engine from 0: heading 3 is asked for as 2, and
    // heading 0 becomes -1.
    s.parentsNb = [&] { return parentsNb(session, heading - 1, flatFactorized); };
    s.parentId = [&](int r) {
        // The table counts ranks from 1 and the engine from 0, so the first article is asked for
        // as 0.
        const int32_t id = parentId(session, heading - 1, flatFactorized, r - 1);
        occurrences(session, heading - 1, flatFactorized, r - 1); // read, as clients always had it
        return id;
    };
    s.objectKeyword = [&](int32_t o, std::string_view k) { return x.ObjectKeyword(o, k); };
    // An information the engine cannot give reads as "", which is neither a number nor "1", so the
    // table leaves out a component with no readable type or flags.
    s.objectInfo = [&](int32_t o, int i) {
        infoBuffer[0] = 0;
        return info(session, o, i, infoBuffer.data(), kKeywordRoom) ? BufferText(infoBuffer)
                                                                  : std::string();
    };
    s.childrenNb = [&](int32_t o) { return childrenNb(session, o, 0); };
    s.childId = [&](int32_t o, int r) { return childId(session, o, r - 1, 0); };
    // Rows go through ObjectText, so a row template with an image expression exports one picture
    // for each line printed, all into the same folder and at the same size.
    s.objectText = [&](int32_t o, std::string_view text, std::string* out) {
        x.ObjectText(o, text, imagesDir, xRes, yRes, out);
    };
    s.sceneText = [&](std::string_view text, std::string* out) { x.SceneText(text, out); };
    // The heading is passed as the class numbers it, not less one: it ends up in the texts through
    // the heading placeholder.
    c.call.ReturnString(texts::ArticlesTable(heading, session, t, s));
    return S_OK;
}

// Binds only the scene keyword and the article count, since no object is read. The choice names
// and the finished rows both come from scene keywords, through the same Expander.
HRESULT GenericFinishesTable(const BodyCall& c, LONG session, LONG heading,
                             const TableTemplates& t) {
    HRESULT hr = S_OK;
    KeywordExports e;
    if (!e.BindScene(c, &hr)) return hr;
    auto* parentsNb = c.Export<decltype(SH1000)>("SH1000", &hr);
    if (!parentsNb) return hr;
    Expander x(e, session);
    // The count, taken with the factorized flag at 0, serves only to tell an empty heading from a
    // used one; it does not set the number of rows.
    c.call.ReturnString(texts::GenericFinishesTable(
        heading, session, parentsNb(session, heading - 1, 0), t,
        [&](std::string_view k) { return x.SceneKeyword(k); },
        [&](std::string_view text, std::string* out) { x.SceneText(text, out); }));
    return S_OK;
}

// The braced list fills TableTemplates by position, so the order header, row, altRow, footer must
// stay the same here, in the method's arguments and in the structure.
HRESULT HeadingGetArticlesTable(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long(), heading = a.Long();
    const bool factorized = a.Bool();
    const std::string header = a.Text(), row = a.Text(), altRow = a.Text(), footer = a.Text();
    const std::string imagesDir = a.Text();
    const LONG xRes = a.Long(), yRes = a.Long();
    if (FAILED(a.hr)) return a.hr;
    return ArticlesTable(c, session, heading, factorized, {header, row, altRow, footer}, imagesDir,
                         xRes, yRes);
}

// Same argument order as HeadingGetArticlesTable without the factorized flag and the three image
// arguments; the templates start at argument 2.
HRESULT HeadingGetGenericFinishesTable(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long(), heading = a.Long();
    const std::string header = a.Text(), row = a.Text(), altRow = a.Text(), footer = a.Text();
    if (FAILED(a.hr)) return a.hr;
    return GenericFinishesTable(c, session, heading, {header, row, altRow, footer});
}

// Arguments 3 to 6 are file names instead of texts; from there on the work is that of
// HeadingGetArticlesTable. A file that cannot be read counts as an empty template, so the table is
// still made without that part.
HRESULT HeadingGetArticlesTableFromFiles(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long(), heading = a.Long();
    const bool factorized = a.Bool();
    // A braced list is evaluated from left to right, so the four names come in the order header,
    // row, altRow, footer.
    const std::string files[4] = {a.Text(), a.Text(), a.Text(), a.Text()};
    const std::string imagesDir = a.Text();
    const LONG xRes = a.Long(), yRes = a.Long();
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    auto* read = c.Export<decltype(F10000)>("F10000", &hr);
    if (!read) return hr;
    std::string t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = ReadTextFile(read, files[i]);
    return ArticlesTable(c, session, heading, factorized, {t[0], t[1], t[2], t[3]}, imagesDir,
                         xRes, yRes);
}

// As for the articles table from files, an unreadable template leaves its part empty and raises no
// error.
HRESULT HeadingGetGenericFinishesTableFromFiles(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long(), heading = a.Long();
    const std::string files[4] = {a.Text(), a.Text(), a.Text(), a.Text()};
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    auto* read = c.Export<decltype(F10000)>("F10000", &hr);
    if (!read) return hr;
    std::string t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = ReadTextFile(read, files[i]);
    return GenericFinishesTable(c, session, heading, {t[0], t[1], t[2], t[3]});
}

// Spells out a configuration such as "1,2;;0,3": finish types 1 and 2, with the finish of rank 0
// chosen for the first and rank 3 for the second. The generic's catalogue supplies the names of
// the types and the full list of finishes of each, in which the chosen one is marked.
HRESULT GenericGetExpandedFinishesConfig(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long(), generic = a.Long();
    const std::string config = a.Text();
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    // Chained as in ArticlesTable: the last pointer is null if any lookup failed, and hr belongs
    // to the first that did.
    auto* catalogueName = c.Export<decltype(SG0000)>("SG0000", &hr);
    auto* language = catalogueName ? c.Export<decltype(A10008)>("A10008", &hr) : nullptr;
    auto* typeName = language ? c.Export<decltype(CG0004)>("CG0004", &hr) : nullptr;
    auto* finish = typeName ? c.Export<decltype(CG0007)>("CG0007", &hr) : nullptr;
    auto* translate = finish ? c.Export<decltype(CD0005)>("CD0005", &hr) : nullptr;
    if (!translate) return hr;

    texts::FinishesConfig split;
    // A malformed configuration answers "" with success, before the engine has been asked for
    // anything about the generic.
    if (!texts::SplitFinishesConfig(config, &split)) {
        c.call.ReturnString("");
        return S_OK;
    }
    std::vector<char> name(kCatalogueRoom, 0);
    // A rank that names no generic, or a generic without a catalogue, has nothing to spell out.
    if (!catalogueName(session, generic - 1, name.data()) || !name[0]) {
        c.call.ReturnString("");
        return S_OK;
    }
    // The later exports look the catalogue up by file name, so a name without an extension gets
    // one first.
    const std::string file = texts::CatalogueFileName(BufferText(name));
    std::vector<char> lang(kLanguageRoom, 0);
    // Without a language the code is "", no translator is set below, and names come out as the
    // catalogue has them.
    if (!language(session, lang.data())) lang[0] = 0;
    const std::string languageCode = BufferText(lang);

    // These functions also refer to locals of this body, file and languageCode among them, so the
    // catalogue must not be kept after the call.
    texts::FinishCatalogue catalogue;
    catalogue.typeName = [&](long type, std::string* out) {
        std::vector<char> b(kFinishTypeRoom, 0);
        // The narrowing to 16 bits loses nothing: SplitFinishesConfig has already refused any type
        // outside that range.
        if (!typeName(session, file.c_str(), int16_t(type), b.data())) return false;
        *out = BufferText(b);
        return true;
    };
    // Ranks count from 0 here. A false answer tells ExpandFinishesConfig that the type has no more
    // finishes.
    catalogue.finish = [&](long type, int rank, std::string* code, std::string* out) {
        std::vector<char> cb(kFinishCodeRoom, 0), nb(kFinishNameRoom, 0);
        if (!finish(session, file.c_str(), int16_t(type), rank, cb.data(), nb.data())) return false;
        *code = BufferText(cb);
        *out = BufferText(nb);
        return true;
    };
    // When left unset, the function object tests false and ExpandFinishesConfig skips translation.
    if (!languageCode.empty())
        catalogue.translate = [&](const std::string& key) {
            std::vector<char> b(kFinishNameRoom, 0);
            // Catalogue names are translated by the default session's dictionary.
            if (!translate(0, key.c_str(), languageCode.c_str(), b.data(), kFinishNameRoom))
                return std::string();
            // Cuts a translation that fills the room at 127 characters, so that BufferText finds
            // an end.
            b.back() = 0;
            return BufferText(b);
        };
    c.call.ReturnString(texts::ExpandFinishesConfig(split, catalogue));
    return S_OK;
}

// An information text as an automation client's text-to-Long conversion reads it; a text that
// is no number raises the conversion's error.
HRESULT InfoAsLong(const BodyCall& c, const std::string& text, LONG* out) {
    // MakeBstr gives this variant a string it must release; "to" will hold a plain integer and
    // needs no release.
    VARIANT from = platform::com::MakeBstr(text), to;
    // The conversion clears its destination before writing, so the variant has to be initialized
    // to empty first.
    VariantInit(&to);
    const HRESULT hr = VariantChangeType(&to, &from, 0, VT_I4);
    // Done before the result is tested, so the string is released on both paths.
    VariantClear(&from);
    if (FAILED(hr))
        return c.call.Fail(kErrorSource, "Type mismatch: \"" + text + "\" is not a number", hr);
    *out = to.lVal;
    return S_OK;
}

// Replaces the object by another reference of the same catalogue, keeping its five numeric fields,
// then exports the view to a file. Only the view mode is put back at the end: the replacement, the
// selection and any adjusted zoom remain in the session.
HRESULT ObjectSubstituteAndFileExportView(const BodyCall& c) {
    Args a{c};
    const LONG session = a.Long(), object = a.Long();
    const std::string reference = a.Text();
    const LONG adjustedZoom = a.Long(), viewMode = a.Long();
    const std::string imageFile = a.Text();
    const LONG xRes = a.Long(), yRes = a.Long();
    const std::string background = a.Text();
    const bool transparent = a.Bool();
    const LONG quality = a.Long(), antiAliasing = a.Long();
    if (FAILED(a.hr)) return a.hr;
    HRESULT hr = S_OK;
    auto* info = c.Export<decltype(SO1002)>("SO1002", &hr);
    auto* select = info ? c.Export<decltype(SO1018)>("SO1018", &hr) : nullptr;
    auto* replace = select ? c.Export<decltype(SE1014)>("SE1014", &hr) : nullptr;
    auto* getMode = replace ? c.Export<decltype(SV0001)>("SV0001", &hr) : nullptr;
    auto* setMode = getMode ? c.Export<decltype(SV0000)>("SV0000", &hr) : nullptr;
    auto* zoom = setMode ? c.Export<decltype(SZ1005)>("SZ1005", &hr) : nullptr;
    auto* exportView = zoom ? c.Export<decltype(SF1005)>("SF1005", &hr) : nullptr;
    if (!exportView) return hr;

    std::vector<char> b(kKeywordRoom);
    // An unreadable information gives "". For the catalogue that goes on to the replacement as it
    // is; for the five numbers InfoAsLong refuses it and the method fails.
    auto read = [&](int i) {
        b[0] = 0;
        return info(session, object, i, b.data(), kKeywordRoom) ? BufferText(b) : std::string();
    };
    // All six values are read before the replacement, so they describe the object as it was.
    const std::string catalogue = read(0);
    const std::string fields[5] = {read(11), read(12), read(13), read(14), read(62)};
    // The replacement is given the session but no object, so the object has to be selected
    // beforehand.
    select(session, object, 0);
    LONG n[5] = {};
    // All five are converted before the replacement, so a text that is no number ends the call
    // with the object unreplaced, though already selected.
    for (int i = 0; i < 5; ++i)
        if (HRESULT h = InfoAsLong(c, fields[i], &n[i]); FAILED(h)) return h;
    // The replacement is not checked: the view is exported all the same.
    replace(session, catalogue.c_str(), reference.c_str(), n[0], n[1], n[2], n[3], n[4]);
    const int mode = getMode(session);
    // The mode is set, and later put back, only when the one asked for differs from the current
    // one.
    const bool restore = mode != viewMode;
    if (restore) setMode(session, viewMode);
    // Only -1, the automation True, adjusts the zoom. It is done after the mode change, so that it
    // applies to the view that is exported.
    if (adjustedZoom == -1) zoom(session);
    const int exported = exportView(session, imageFile.c_str(), xRes, yRes, background.c_str(),
                                    transparent ? -1 : 0, quality, antiAliasing);
    // The answer is kept in exported first, so the mode is put back after a failed export as well.
    if (restore) setMode(session, mode);
    c.call.ReturnBool(exported != 0);
    return S_OK;
}

// The functions are local to this file, so a new body can be reached only through a row here. The
// text is the method's name and has to be spelled as the class spells it.
constexpr NamedBody kBodies[] = {
    {"ObjectGetKeywordsText", ObjectGetKeywordsText},
    {"SceneGetKeywordsText", SceneGetKeywordsText},
    {"SceneGetKeywordsTextFromFiles", SceneGetKeywordsTextFromFiles},
    {"HeadingGetArticlesTable", HeadingGetArticlesTable},
    {"HeadingGetGenericFinishesTable", HeadingGetGenericFinishesTable},
    {"HeadingGetArticlesTableFromFiles", HeadingGetArticlesTableFromFiles},
    {"HeadingGetGenericFinishesTableFromFiles", HeadingGetGenericFinishesTableFromFiles},
    {"GenericGetExpandedFinishesConfig", GenericGetExpandedFinishesConfig},
    {"ObjectSubstituteAndFileExportView", ObjectSubstituteAndFileExportView},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
