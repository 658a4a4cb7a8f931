/*
 * Rounds amounts to the cent before counting cents, so 161.625 gives 16163.
 */
#include "engine/base/money.h"

#include "engine/base/number.h"

double orvex::RoundToCent(double amount) {
    return RoundMoney(amount, 2);
}

int32_t orvex::CentsOf(double amount) {
    return orvex::RoundToInt32(orvex::RoundToCent(amount) * 100.0);
}
