// A whole design session driven as an automation client drives it: the program links the
// platform alone, registers libOrvantis.so in a settings folder of its own, makes the classes
// by ProgID and calls every method late-bound by name with BSTR texts. The engine works on a
// private copy of the demo installation. A kitchen of three base units is drawn, priced,
// listed, pictured, saved, and read back in a new session.
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "platform/kernel/profile.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tests/support/xml_parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::com::AnsiFromBstr;

// An argument of a late-bound call: a Long, a BSTR text, a Boolean or a Double.
struct Arg {
    VARIANT v;
    Arg(LONG n) : v(platform::com::MakeI4(n)) {}
    Arg(const char* text) : v(platform::com::MakeBstr(text)) {}
    Arg(const std::string& text) : v(platform::com::MakeBstr(text)) {}
    Arg(bool b) : v(platform::com::MakeBool(b)) {}
    Arg(double d) : v(platform::com::MakeR8(d)) {}
};

// The answer of a method called by its name; the call's failure is a test failure.
struct Result {
    VARIANT value;
    Result() { VariantInit(&value); }
    ~Result() { VariantClear(&value); }
    Result(const Result&) = delete;
    Result(Result&& o) noexcept : value(o.value) { VariantInit(&o.value); }
    LONG Long() const { return value.vt == VT_I4 ? value.lVal : -12345; }
    bool True() const { return value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE; }
    std::string Text() const {
        return value.vt == VT_BSTR ? AnsiFromBstr(value.bstrVal) : "<not a text>";
    }
};

Result Call(IDispatch* object, const std::u16string& method, std::vector<Arg> args) {
    Result r;
    std::u16string name = method;
    LPOLESTR names[1] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT known = object->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
    std::vector<VARIANT> reversed;
    for (auto a = args.rbegin(); a != args.rend(); ++a)
        reversed.push_back(a->v);
    if (known != S_OK) {
        ADD_FAILURE() << "no method " << AnsiFromBstr(method.c_str());
    } else {
        DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
        EXCEPINFO ex{};
        UINT argError = 0;
        const HRESULT hr = object->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &params, &r.value,
                                          &ex, &argError);
        EXPECT_EQ(hr, S_OK) << AnsiFromBstr(method.c_str()) << ": "
                            << AnsiFromBstr(ex.bstrDescription);
        SysFreeString(ex.bstrSource);
        SysFreeString(ex.bstrDescription);
        SysFreeString(ex.bstrHelpFile);
    }
    for (VARIANT& v : reversed)
        VariantClear(&v);
    return r;
}

IDispatch* Make(const std::u16string& progId) {
    CLSID clsid;
    if (CLSIDFromProgID(progId.c_str(), &clsid) != S_OK) return nullptr;
    void* p = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p) != S_OK)
        return nullptr;
    return static_cast<IDispatch*>(p);
}

// What an XML parser finds in a scene list: whether the document is well formed, the number of
// Item elements, and the references they carry.
struct XmlList {
    bool wellFormed = false;
    int items = 0;
    std::multiset<std::string> references;
};

XmlList ParseList(const std::string& bytes) {
    XmlList list;
    XML_Parser parser = testsupport::MakeXmlParser();
    XML_SetUserData(parser, &list);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** atts) {
        auto* l = static_cast<XmlList*>(data);
        if (std::string(name) != "Item") return;
        ++l->items;
        for (int i = 0; atts[i]; i += 2)
            if (std::string(atts[i]) == "Reference") l->references.insert(atts[i + 1]);
    });
    list.wellFormed = XML_Parse(parser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return list;
}

// The frame size of a JPEG; -1 when the bytes are no JPEG.
std::pair<int, int> JpegSize(const std::string& bytes) {
    if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) return {-1, -1};
    size_t at = 2;
    while (at + 9 < bytes.size() && uint8_t(bytes[at]) == 0xFF) {
        const uint8_t marker = uint8_t(bytes[at + 1]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {(uint8_t(bytes[at + 7]) << 8) | uint8_t(bytes[at + 8]),
                    (uint8_t(bytes[at + 5]) << 8) | uint8_t(bytes[at + 6])};
        at += 2 + ((uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]));
    }
    return {-1, -1};
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        if (!part.empty()) out.push_back(part);
    return out;
}

class SceneRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_ORVANTIS), S_OK);
        folder_ = testsupport::MakeTestFolder("e2e");
    }
    void TearDown() override {
        for (IDispatch* o : objects_)
            if (o) o->Release();
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        CoFreeUnusedLibraries();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    IDispatch* Object(const std::u16string& progId) {
        objects_.push_back(Make(progId));
        return objects_.back();
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
    std::vector<IDispatch*> objects_;
};

// The references (an article's name in the catalogue's lists) of the first block of the demo
// catalogue whose articles are base units.
std::vector<std::string> BaseUnits(IDispatch* appli, LONG id) {
    for (LONG block = 1; block <= 200; ++block) {
        const std::vector<std::string> refs = Split(
            Call(appli, u"CatalogGetArticlesList", {id, "DEMO.CAT", block, true, "@n;"}).Text(),
            ';');
        if (!refs.empty() && refs[0].rfind("MB", 0) == 0) return refs;
    }
    return {};
}

TEST_F(SceneRun, AKitchenIsDrawnPricedListedPicturedSavedAndReadBack) {
    IDispatch* appli = Object(u"Orvantis.Appli");
    ASSERT_NE(appli, nullptr);
    IDispatch* scene = Object(u"Orvantis.Scene");
    ASSERT_NE(scene, nullptr);
    const LONG id = Call(appli, u"StartSession", {"SPACE.INI"}).Long();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Call(scene, u"FileNew", {id, 0, 4000, 3000, 2500}).True());

    // Three base units along the back wall, by the references the catalogue lists.
    std::vector<std::string> refs = BaseUnits(appli, id);
    ASSERT_GE(refs.size(), 3u);
    refs.resize(3);
    int x = 400;
    for (const std::string& ref : refs) {
        const LONG object = Call(scene, u"EditPlaceObject",
                                 {id, "DEMO.CAT", ref, 0, -1, -1, -1, x, 300, 0, 0, 0.0, 0, false, 0})
                                .Long();
        EXPECT_GE(object, 0) << ref;
        x += 1000;
    }
    const std::string total =
        Call(scene, u"SceneGetKeywordInfo", {id, "@Scene.TotalSellingPriceVATIncl(2)"}).Text();
    EXPECT_NE(total, "");
    EXPECT_NE(total, "0");

    // The list, read by an XML parser: one item per unit (constituents are sub-items, never
    // items of their own).
    const std::string list = Path("kitchen.xml");
    ASSERT_TRUE(Call(scene, u"FileExportXML", {id, list, false}).True());
    const XmlList xml = ParseList(testsupport::ReadHostFile(list));
    EXPECT_TRUE(xml.wellFormed);
    EXPECT_EQ(xml.items, 3);
    EXPECT_EQ(xml.references, std::multiset<std::string>(refs.begin(), refs.end()));

    const std::string image = Path("kitchen.jpg");
    ASSERT_TRUE(Call(scene, u"FileExportImage", {id, image, 640, 480, "", false, -1, 1}).True());
    EXPECT_EQ(JpegSize(testsupport::ReadHostFile(image)), std::make_pair(640, 480));

    const std::string file = Path("kitchen.scn");
    ASSERT_TRUE(Call(scene, u"FileSave", {id, file}).True());
    const LONG objects = Call(scene, u"SceneGetObjectsNb", {id}).Long();
    EXPECT_GE(objects, 3);
    ASSERT_TRUE(Call(appli, u"EndSession", {id}).True());

    // A new session reads the file back: the same objects, references and total.
    const LONG again = Call(appli, u"StartSession", {"SPACE.INI"}).Long();
    ASSERT_GT(again, 0);
    ASSERT_TRUE(Call(scene, u"FileLoad", {again, file}).True());
    EXPECT_EQ(Call(scene, u"SceneGetObjectsNb", {again}).Long(), objects);
    ASSERT_TRUE(Call(scene, u"FileExportXML", {again, Path("again.xml"), false}).True());
    const XmlList reread = ParseList(testsupport::ReadHostFile(Path("again.xml")));
    EXPECT_TRUE(reread.wellFormed);
    EXPECT_EQ(reread.references, xml.references);
    EXPECT_EQ(
        Call(scene, u"SceneGetKeywordInfo", {again, "@Scene.TotalSellingPriceVATIncl(2)"}).Text(),
        total);
    EXPECT_TRUE(Call(appli, u"EndSession", {again}).True());
}

} // namespace

// The engine reads its folder (ORVEX_ENGINE_DIR) and the platform its settings folder
// (ORVEX_SETTINGS_DIR) when they are loaded: the program makes both private, starts itself
// again with them set, and removes them when that run ends.
int main(int argc, char** argv) {
    if (!std::getenv("ORVEX_ENGINE_DIR")) {
        testsupport::DemoCopy copy;
        if (!copy.Ok()) return 2;
        // The estimate lists what the demo's own headings take.
        const std::string settings = copy.Folder() + "/settings";
        std::error_code ec;
        fs::create_directories(settings, ec);
        setenv("ORVEX_ENGINE_DIR", copy.Folder().c_str(), 1);
        setenv("ORVEX_SETTINGS_DIR", settings.c_str(), 1);
        const pid_t child = fork();
        if (child == 0) {
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
