// Money as a customer reads it. The estimate follows one rule with it: each line's amount is
// rounded to the cent, and every total shown (page, print, XML, keywords, payment schedule) is
// the sum of those lines, then the discounts and VAT applied in the order the estimate applies
// them, rounded to the cent.
#pragma once

// RoundMoney, the rounding itself.
#include "engine/base/money_rounding.h"

#include <cstdint>

namespace orvex {
// The amount rounded to the cent (RoundMoney with 2 decimals).
double RoundToCent(double amount);
// The amount rounded to the cent, in whole cents (held in the 32-bit range).
int32_t CentsOf(double amount);
} // namespace orvex
