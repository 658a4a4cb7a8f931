#include "platform/user/pointer_args.h"

#include "platform/kernel/handle_table.h"

namespace {

struct Loan {
    const void* address;
    size_t size;
    const std::type_info* type;
    bool writable;
};

platform::HandleTable<Loan>& Loans() {
    static platform::HandleTable<Loan> table;
    return table;
}

// Tokens are table ids with some generation bits flipped, so that the small integers that
// ordinary messages carry in lParam are never mistaken for a live loan.
constexpr uint32_t kTokenMask = 0x2AB00000u;

} // namespace

namespace platform {

LPARAM LendPointer(const void* address, size_t size, const std::type_info& type, bool writable) {
    if (!address) return 0;
    uint32_t id = Loans().Add(Loan{address, size, &type, writable});
    if (id == 0) return 0;
    return LPARAM(id ^ kTokenMask);
}

void EndLoan(LPARAM token) {
    if (token == 0) return;
    Loans().Remove(uint32_t(token) ^ kTokenMask);
}

size_t OpenLoans() {
    return Loans().Size();
}

namespace detail {

void* ResolveLoan(LPARAM token, const std::type_info* type, bool needWritable, size_t minSize,
                  size_t* size) {
    if (token == 0) return nullptr;
    Loan* loan = Loans().Get(uint32_t(token) ^ kTokenMask);
    if (!loan) return nullptr;
    if (type && *loan->type != *type) return nullptr;
    if (needWritable && !loan->writable) return nullptr;
    if (minSize && loan->size != kUnknownSize && loan->size < minSize) return nullptr;
    if (size) *size = loan->size;
    return const_cast<void*>(loan->address);
}

} // namespace detail
} // namespace platform
