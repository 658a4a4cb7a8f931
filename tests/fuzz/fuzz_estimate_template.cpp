// Description templates of the estimate (size, unit, factor, operation, finish and handing
// markers): any text expands into a bounded, terminated text, and nothing stays on the heap.
// The first bytes of the input choose the object's sizes, kind and handing, so that the
// markers meet odd objects as well.
#include "engine/model/estimate/estimate_lines.h"
#include "tests/fuzz/fuzz_support.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    const std::string head(12, '\x10');
    fuzz::Seed(dir, "sizes.txt", head + "Largeur @Lu x %P x %H\r\n@LU @LP @LH @PH @LPH");
    fuzz::Seed(dir, "factors.txt", head + "@L(1/10+0) @L(1/0+5) @W*2 @W/0 @S+1.5 @W*1e999 x");
    fuzz::Seed(dir, "choices.txt", head + "@BCN1 @BCC@ @MCN9 @MCC0 @MN @F(gauche)(droite)");
    fuzz::Seed(dir, "damaged.txt", head + "@L(1/ @F( @XYZ\r\n@ %L% @Lu(1e308/1e-308+0)");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    SCENE* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    s->mmPerUnit = 1.0;
    s->Create();

    OBJECT o;
    std::memset(&o, 0, sizeof o);
    uint8_t head[12] = {0};
    const size_t used = size < sizeof head ? size : sizeof head;
    std::memcpy(head, data, used);
    o.size.x = int32_t(head[0] | head[1] << 8) - 1000;
    o.size.y = int32_t(head[2] | head[3] << 8);
    o.size.z = int32_t(head[4] | head[5] << 8);
    o.value = double(int32_t(head[6] | head[7] << 8 | head[8] << 16)) * (head[9] & 1 ? -1 : 1);
    o.kind = head[9] >> 4 == 6 ? 6 : 0;
    o.priceUnitKind = head[10] & 0x40 ? 38 : head[10] & 1;
    o.packSize = head[10] >> 4;
    o.eltFlags = uint16_t((head[11] & 3) << 8);
    o.unit = uint8_t(head[11] >> 4); // ranks up to 15: some are no unit
    o.mmPerUnit = head[11] & 4 ? 25.4 : 1.0;
    o.quantity = int32_t(head[6]) * 25;
    o.host = o.parent = o.generic = o.heading = -1;
    o.model = -1;
    for (int k = 0; k < 16; ++k)
        o.modelChoices[k] = o.blockChoices[k] = -1;
    s->UseMember(kMemberObjects)->AddItem(&o);
    reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->AddCluster(nullptr, 0);

    std::string pattern(reinterpret_cast<const char*>(data) + used, size - used);
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    FUZZ_CHECK(orvex::ExpandDescriptionTemplate(s, s->UseObject(0), pattern.data(), &text) == 1);
    // One NUL, at the end; each marker adds at most one number text.
    const char* b = static_cast<const char*>(text.UseItems());
    FUZZ_CHECK(b && text.count >= 1 && b[text.count - 1] == 0);
    FUZZ_CHECK(std::strlen(b) == size_t(text.count - 1));
    FUZZ_CHECK(size_t(text.count) <= pattern.size() + 1 + (pattern.size() / 2 + 1) * 1100);
    text.Destroy();

    s->Destroy();
    std::free(s);
    return 0;
}
