#include "engine/model/scene/tagged_text.h"

#include "engine/base/list.h"
#include "engine/model/scene/scene.h"

#include <cstring>

namespace {

struct Pair {
    size_t open = std::string::npos; // first byte of "<key>"
    size_t from = 0, to = 0;         // the value: [from, to)
    size_t end = 0;                  // just after "</key>"
    bool found() const { return open != std::string::npos; }
};

// The pair of a key: the first "</key>" that follows a "<key>", with the last "<key>" before
// it, so that an opening tag left without its closing one (a damaged text) is never taken as
// the start of a value that a writer appended later. Opening tags are counted one after the
// other, never inside each other: a key made of tag characters ("><") would otherwise find
// its own opening tag again one character further on.
Pair FindPair(const std::string& text, const std::string& key) {
    Pair p;
    const std::string open = "<" + key + ">", close = "</" + key + ">";
    const size_t first = text.find(open);
    if (first == std::string::npos) return p;
    const size_t c = text.find(close, first + open.size());
    if (c == std::string::npos) return p;
    p.open = first;
    for (size_t next = text.find(open, first + open.size());
         next != std::string::npos && next + open.size() <= c;
         next = text.find(open, next + open.size()))
        p.open = next;
    p.from = p.open + open.size();
    p.to = c;
    p.end = c + close.size();
    return p;
}

std::string Bounded(const char* text) {
    return text ? std::string(text) : std::string();
}

int AppendValue(const std::string& value, LIST* out) {
    return out && out->AddString(value.c_str()) ? 1 : 0;
}

} // namespace

int TAGGEDTEXT_GetValue(const char* text, const char* key, std::string* value) {
    if (!text || !value) return 0;
    value->clear();
    const std::string t = text;
    if (!key || !*key) {
        *value = t;
        return 1;
    }
    const Pair p = FindPair(t, key);
    if (p.found()) value->assign(t, p.from, p.to - p.from);
    return 1;
}

int TAGGEDTEXT_SetValue(std::string* text, const char* key, const char* value) {
    if (!text) return 0;
    if (!value) value = "";
    // Only the characters up to the first NUL are the text.
    text->resize(std::strlen(text->c_str()));
    if (!key || !*key) {
        *text = value;
        return 1;
    }
    const Pair p = FindPair(*text, key);
    if (!p.found()) {
        if (*value) *text += "<" + std::string(key) + ">" + value + "</" + key + ">\r\n";
        return 1;
    }
    if (*value) {
        text->replace(p.from, p.to - p.from, value);
        return 1;
    }
    // An empty value takes its pair away, with the line end that follows it.
    size_t end = p.end;
    if (text->compare(end, 2, "\r\n") == 0) end += 2;
    text->erase(p.open, end - p.open);
    return 1;
}

int TAGGEDTEXT_GetSceneText(const SCENE& scene, int i, const char* key, LIST* out) {
    if (i < 0 || i > 1 || !out) return 0;
    std::string value;
    return TAGGEDTEXT_GetValue(scene.UseText(i), key, &value) && AppendValue(value, out);
}

int TAGGEDTEXT_SetSceneText(SCENE* scene, int i, const char* key, const char* value) {
    if (!scene || i < 0 || i > 1) return 0;
    std::string text = Bounded(scene->UseText(i));
    return TAGGEDTEXT_SetValue(&text, key, value) && scene->SetText(i, text.c_str());
}

int TAGGEDTEXT_GetObjectSlot(const SCENE& scene, int rank, int slot, const char* key, LIST* out) {
    if (!out || rank < 0 || rank >= scene.GetObjectNb()) return 0;
    std::string value;
    return TAGGEDTEXT_GetValue(scene.UseObjectComment(rank, slot), key, &value) &&
           AppendValue(value, out);
}

int TAGGEDTEXT_SetObjectSlot(SCENE* scene, int rank, int slot, const char* key, const char* value) {
    if (!scene || rank < 0 || rank >= scene->GetObjectNb()) return 0;
    std::string text = Bounded(scene->UseObjectComment(rank, slot));
    return TAGGEDTEXT_SetValue(&text, key, value) &&
           scene->SetObjectComment(rank, slot, text.c_str());
}
