#include "wrapper/method_body.h"

#include <cstring>

namespace orvantis {

namespace {

std::vector<std::span<const NamedBody>>& Tables() {
    static std::vector<std::span<const NamedBody>> tables;
    return tables;
}

} // namespace

BodyTable::BodyTable(std::span<const NamedBody> bodies) { Tables().push_back(bodies); }

MethodBody FindBody(const char* name) {
    if (!name) return nullptr;
    for (const auto& table : Tables())
        for (const NamedBody& b : table)
            if (std::strcmp(b.name, name) == 0) return b.body;
    return nullptr;
}

} // namespace orvantis
