// The message-box recorder the engine tests install: every box shown while a test runs is
// kept, and answered with BoxAnswer() (IDOK unless a test sets it).
#pragma once

#include "engine/base/hooks.h"

#include <string>
#include <vector>

namespace boxtest {

struct Box {
    std::string text;
    std::string caption;
    unsigned style;
    bool hasCaption;
};

inline std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
}
inline int& BoxAnswer() {
    static int answer = 1;
    return answer;
}
inline int RecordBox(const char* text, const char* caption, unsigned style) {
    Boxes().push_back({text ? text : "", caption ? caption : "", style, caption != nullptr});
    return BoxAnswer();
}

// A test's start: no boxes yet, the default answer, the recorder installed.
inline void StartRecordingBoxes() {
    Boxes().clear();
    BoxAnswer() = 1;
    orvex::SetMessageBoxHook(RecordBox);
}

} // namespace boxtest
