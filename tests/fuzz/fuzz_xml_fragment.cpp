// The XML fragments a user keeps in a scene or an object, as the XML export reads them to
// decide whether they can stand in the document unchanged: any bytes are decided without a
// fault, and a fragment judged well-formed stays so inside an element.
#include "engine/api/xml_export.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "element.txt", "<Note a=\"1\" b='2'>x &amp; y<b/><!-- c --></Note>");
    fuzz::Seed(dir, "cdata.txt", "<a><![CDATA[<raw>]]><?pi data?>&#233;&#xE9;</a>");
    fuzz::Seed(dir, "broken.txt", "<Broken><a x=1></b>&nbsp;]]>");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (orvex::IsWellFormedXmlContent(text) &&
        !orvex::IsWellFormedXmlContent("<Item>" + text + "</Item>"))
        std::abort();
    return 0;
}
