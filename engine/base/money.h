// Money as a customer reads it. The estimate follows one rule with it: each line's amount is
// rounded to the cent, and every total shown (page, print, XML, keywords, payment schedule) is
// the sum of those lines, then the discounts and VAT applied in the order the estimate applies
// them, rounded to the cent.
#pragma once

#include <cstdint>

namespace orvex {
// The amount rounded half away from zero to the given decimals, as a cashier rounds it: on the
// decimal value the double stands for (its 15 significant digits), never on the binary value
// a hair beside it, so that 161.625 computed as 161.62499999999997 still goes up to 161.63.
// Every amount of money is rounded through it; infinite and undefined amounts, and amounts
// beyond whole units at that many decimals, come back as they are. Decimals below 0 count as 0.
double RoundMoney(double amount, int decimals);
// The amount rounded to the cent (RoundMoney with 2 decimals).
double RoundToCent(double amount);
// The amount rounded to the cent, in whole cents (held in the 32-bit range).
int32_t CentsOf(double amount);
} // namespace orvex
