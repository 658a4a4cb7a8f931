// The system's decimal separator (WIN.INI [intl] sDecimal) set for one test, put back as it
// was when the test ends.
#pragma once

#include "platform/kernel/profile.h"

namespace dovreliatest {

class DecimalSeparator {
  public:
    explicit DecimalSeparator(const char* value) {
        had_ = GetProfileStringA("intl", "sDecimal", "\x01", before_, sizeof before_) > 0 &&
               before_[0] != '\x01';
        WriteProfileStringA("intl", "sDecimal", value);
    }
    ~DecimalSeparator() { WriteProfileStringA("intl", "sDecimal", had_ ? before_ : nullptr); }
    DecimalSeparator(const DecimalSeparator&) = delete;
    DecimalSeparator& operator=(const DecimalSeparator&) = delete;

  private:
    char before_[16] = {};
    bool had_ = false;
};

} // namespace dovreliatest
