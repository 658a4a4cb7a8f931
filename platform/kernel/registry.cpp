/*
 * Windows registry calls answered from a small text file. An operation on keys or values parses
 * the whole file into a tree of keys, runs a lambda on that tree and, when the lambda reports a
 * change, writes the whole tree back. Read and Modify wrap this cycle under one process mutex, and
 * Modify also holds a file lock from before the read until after the replacement. An opened handle
 * stores a root number, a path of names and access bits, never a pointer into the tree, since the
 * tree lives only for one operation. Walk therefore finds the key afresh each time and its failure
 * becomes ERROR_KEY_DELETED.
 */
#include "platform/kernel/registry.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/filetime.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- the store in memory ---------------------------------------------------------------

struct Value {
    // Empty for the key's default value, which callers reach with a null or empty name.
    std::string name;
    DWORD type = REG_NONE;
    // Raw bytes exactly as the caller gave them, NULs included; the length is the string's size,
    // so nothing here may treat it as a C string.
    std::string data;
};

// One key with its values and its whole subtree. Values stay in the order they were added, which
// is the order RegEnumValueA counts in; sub-keys stay sorted because FindSubKey searches by
// halves.
struct Key {
    std::string name;
    std::string keyClass;
    // Zero means no time is known, and WriteKeyBody then leaves the @time line out.
    int64_t time = 0; // last write, FILETIME ticks
    std::vector<Value> values;
    std::vector<Key> subKeys; // in the order of their names, case ignored

    // The destructor below suppresses the implicit moves, so they are declared here; vectors of
    // keys need them to grow, insert and erase, as copying is forbidden.
    Key() = default;
    Key(Key&&) noexcept = default;
    Key& operator=(Key&&) noexcept = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Sub-keys are taken apart one level at a time, so that a deep tree cannot exhaust the
    // stack as a recursive destruction would.
    ~Key() {
        // Each key taken from the pending list hands its children to the list before it dies, so
        // the nested destructor calls find only emptied keys and nesting stays shallow whatever
        // the depth of the tree.
        std::vector<Key> pending = std::move(subKeys);
        while (!pending.empty()) {
            Key k = std::move(pending.back());
            pending.pop_back();
            for (Key& c : k.subKeys)
                pending.push_back(std::move(c));
        }
    }
};

// The position in this table is the root number used by Store::roots and OpenKey::root, and
// Resolve hard-codes the same order: 0 for the current user, 1 for the local machine.
constexpr const char* kRootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr int kRoots = 2;
// Expected as the first line of the file. Another first line marks the store damaged, but Parse
// still reads that line and the rest as ordinary lines.
constexpr const char* kMagic = "ORVEX REGISTRY 1";
// Counted in bytes after unescaping, so the limit means the same for a name from a caller and one
// from the file.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
// Levels of keys below a root, as the system the store stands in for allows.
constexpr size_t kMaxDepth = 512;
// A key whose escaped full path would be longer is written by its depth and own name only,
// so that a deep tree takes space in proportion to its keys, not to the square of its depth.
constexpr size_t kMaxPathLine = 1024;

struct Store {
    Key roots[kRoots];
    bool damaged = false; // some lines could not be read
    Store() {
        for (int i = 0; i < kRoots; ++i)
            roots[i].name = kRootNames[i];
    }
};

// The one ordering of names, used for sorting, searching and equality alike. Sub-keys are sorted
// again while the file is parsed, so the order of lines in the file need not match it.
int CompareNames(std::string_view a, std::string_view b) {
    return platform::Cp1252CompareNoCase(a, b);
}

bool SameName(std::string_view a, std::string_view b) {
    return CompareNames(a, b) == 0;
}

int64_t Now() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return platform::TicksFromFileTime(platform::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec));
}

// The search stops at the first name not less than the wanted one, which may be a different key:
// among "Alpha" and "Gamma", "beta" lands on "Gamma", so equality is checked before answering.
Key* FindSubKey(Key& k, std::string_view name) {
    auto it = std::lower_bound(
        k.subKeys.begin(), k.subKeys.end(), name,
        [](const Key& a, std::string_view n) { return CompareNames(a.name, n) < 0; });
    return it != k.subKeys.end() && SameName(it->name, name) ? &*it : nullptr;
}

// Inserts at the sorted place without looking for a duplicate, so call FindSubKey first. The
// insertion may move the siblings, which invalidates pointers to them, while pointers to the
// parent and its ancestors stay good.
Key& AddSubKey(Key& k, std::string_view name) {
    auto it = std::lower_bound(
        k.subKeys.begin(), k.subKeys.end(), name,
        [](const Key& a, std::string_view n) { return CompareNames(a.name, n) < 0; });
    Key child;
    child.name = std::string(name);
    return *k.subKeys.insert(it, std::move(child));
}

Value* FindValue(Key& k, std::string_view name) {
    for (Value& v : k.values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

// An empty path gives the root itself; null means some name on the way no longer exists. The
// pointer is good only while the Store lives.
Key* Walk(Store& s, int root, const std::vector<std::string>& path) {
    Key* k = &s.roots[root];
    for (const std::string& c : path)
        if (!(k = FindSubKey(*k, c))) return nullptr;
    return k;
}

// ---- the file ----------------------------------------------------------------------------

void Escape(std::string& out, std::string_view bytes, bool inPath) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '%' && c != '"' && !(inPath && c == '\\')) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must be present: "%41" has size 3 and gives 'A', while "%4" at the end of
        // the text is refused.
        if (i + 2 >= in.size()) return false;
        int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// A quoted, escaped text at the start of `in`; `in` moves past it.
bool TakeQuoted(std::string_view& in, std::string& out) {
    if (in.empty() || in.front() != '"') return false;
    // Escape never writes a bare quote, so the next quote is the closing one.
    size_t close = in.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (!Unescape(in.substr(1, close - 1), out)) return false;
    in.remove_prefix(close + 1);
    return true;
}

// Takes at most 20 digits, the length of the largest 64-bit number. Further digits stay in `in`,
// where the callers' check of what follows the number rejects the line.
bool TakeNumber(std::string_view& in, uint64_t& out) {
    size_t i = 0;
    out = 0;
    while (i < in.size() && in[i] >= '0' && in[i] <= '9' && i < 20)
        out = out * 10 + uint64_t(in[i++] - '0');
    if (i == 0) return false;
    in.remove_prefix(i);
    return true;
}

// Writes the lines that belong to the key named just before them, so it must directly follow that
// key's [...] line. A value named Dir of type 1 holding C:\x and a NUL becomes "Dir"=1:"C:\x%00".
void WriteKeyBody(std::string& out, const Key& k) {
    if (!k.keyClass.empty()) {
        out += "@class=\"";
        Escape(out, k.keyClass, false);
        out += "\"\n";
    }
    if (k.time) out += "@time=" + std::to_string(k.time) + "\n";
    for (const Value& v : k.values) {
        out += '"';
        Escape(out, v.name, false);
        out += "\"=" + std::to_string(v.type) + ":\"";
        Escape(out, v.data, false);
        out += "\"\n";
    }
}

// A root and its tree, parents before children, without recursion. A key is written as
// [full\path] while that path is short, else as [depth\name]: a child of the key of
// depth - 1 written last (roots have depth 0).
void WriteTree(std::string& out, const Key& root) {
    struct Level {
        const Key* key;
        size_t next;       // the next sub-key to write
        size_t pathLength; // of its escaped full path
    };
    std::string path; // the full path of the deepest key on the stack whose path is short
    std::vector<Level> stack;
    std::string name;
    auto enter = [&](const Key& k) {
        name.clear();
        Escape(name, k.name, true);
        const size_t depth = stack.size();
        // The length is tracked even for keys whose path is not held in `path`: a root of 17
        // characters with a child "Software" gives 17 + 1 + 8 = 26. It tells on the way back
        // whether `path` must be shortened.
        const size_t length = depth ? stack.back().pathLength + 1 + name.size() : name.size();
        if (length <= kMaxPathLine) {
            // Paths grow with depth: the parent's path is short too and is the one held.
            if (depth) path += '\\';
            path += name;
            out += '[' + path + "]\n";
        } else {
            out += '[' + std::to_string(depth) + '\\' + name + "]\n";
        }
        WriteKeyBody(out, k);
        stack.push_back({&k, 0, length});
    };
    enter(root);
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next < top.key->subKeys.size()) {
            // `next` advances before the call because enter pushes onto the stack, which may move
            // its elements and leave `top` dangling; `top` is not used again in this round.
            enter(top.key->subKeys[top.next++]);
            continue;
        }
        // Copied out before the pop destroys `top`. Only a key with a short path had added its
        // name to `path`, so only then is `path` cut back to the parent's length.
        const bool shortPath = top.pathLength <= kMaxPathLine;
        stack.pop_back();
        if (shortPath) path.resize(stack.empty() ? 0 : stack.back().pathLength);
    }
}

std::string Serialize(const Store& s) {
    std::string out = std::string(kMagic) + "\n";
    for (const Key& root : s.roots)
        WriteTree(out, root);
    return out;
}

// The limit of 9 digits keeps the later std::stoul within range, so it cannot throw.
bool AllDigits(std::string_view t) {
    return !t.empty() && t.size() <= 9 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The key a [...] line names, found or added, and `chain` set to it and its parents; null
// (and `chain` emptied) for a line that can't be read or names a key deeper than allowed.
Key* ReadKeyLine(std::string_view inner, Store& s, std::vector<Key*>& chain) {
    std::vector<std::string_view> comps;
    for (size_t start = 0;;) {
        size_t sep = inner.find('\\', start);
        comps.push_back(inner.substr(start, sep == std::string_view::npos ? sep : sep - start));
        if (sep == std::string_view::npos || comps.size() > kMaxDepth + 1) break;
        start = sep + 1;
    }
    // The old chain is taken away before any check can fail, so a refused line leaves `chain`
    // empty and a following [depth\name] line cannot attach itself to the wrong parent.
    std::vector<Key*> was = std::move(chain);
    chain.clear();
    if (comps.size() > kMaxDepth + 1) return nullptr;
    std::string name;
    // All names are checked before any key is added, so a line with one bad name leaves no
    // half-built path in the tree.
    for (std::string_view c : comps)
        if (c.empty() || !Unescape(c, name) || name.size() > kMaxKeyName) return nullptr;
    // No full path can be mistaken for this form, since the root names are not numbers.
    if (comps.size() == 2 && AllDigits(comps[0])) {
        // [depth\name]: a child of the key of depth - 1 named last.
        const size_t depth = size_t(std::stoul(std::string(comps[0])));
        if (depth < 1 || depth > kMaxDepth || depth > was.size()) return nullptr;
        // Keeps the ancestors at depths 0 to depth - 1. With a chain of root, A, B and the line
        // [2\C], the chain is cut to root, A and C becomes a child of A. Adding C may move A's
        // other children, but none of those remain in the chain.
        was.resize(depth);
        Unescape(comps[1], name);
        Key* parent = was.back();
        Key* k = FindSubKey(*parent, name);
        was.push_back(k ? k : &AddSubKey(*parent, name));
        chain = std::move(was);
        return chain.back();
    }
    Unescape(comps[0], name);
    Key* k = nullptr;
    for (int r = 0; r < kRoots; ++r)
        if (SameName(name, kRootNames[r])) k = &s.roots[r];
    if (!k) return nullptr;
    chain.push_back(k);
    // Missing parents are added on the way, so a file that names a child without its parent still
    // loads.
    for (size_t i = 1; i < comps.size(); ++i) {
        Unescape(comps[i], name);
        Key* next = FindSubKey(*k, name);
        k = next ? next : &AddSubKey(*k, name);
        chain.push_back(k);
    }
    return k;
}

// Reads the store; lines that can't be read are skipped and mark the store damaged.
void Parse(const std::string& text, Store& s) {
    Key* current = nullptr;
    std::vector<Key*> chain; // the key last named and its parents, its root first
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string_view line(text.data() + pos, end - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            if (line == kMagic) continue;
            s.damaged = true;
        }
        // Blank lines and '#' lines do no harm but are not held in the store, so the next rewrite
        // drops them.
        if (line.empty() || line.front() == '#') continue;
        bool ok = false;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            // A refused key line sets `current` to null, so the values under it are skipped rather
            // than given to the key before it.
            current = ReadKeyLine(line.substr(1, line.size() - 2), s, chain);
            ok = current != nullptr;
        } else if (current && line.substr(0, 7) == "@class=") {
            std::string_view rest = line.substr(7);
            ok = TakeQuoted(rest, current->keyClass) && rest.empty();
        } else if (current && line.substr(0, 6) == "@time=") {
            std::string_view rest = line.substr(6);
            uint64_t t;
            ok = TakeNumber(rest, t) && rest.empty();
            if (ok) current->time = int64_t(t);
        } else if (current && line.front() == '"') {
            Value v;
            uint64_t type;
            std::string_view rest = line;
            ok = TakeQuoted(rest, v.name) && v.name.size() <= kMaxValueName && !rest.empty() &&
                 rest.front() == '=';
            // The prefix is removed only after the tests above have shown that the character
            // exists; the checks chain through `ok`, and the value joins the key only when the
            // whole line was read.
            if (ok) rest.remove_prefix(1);
            ok = ok && TakeNumber(rest, type) && type <= 0xFFFFFFFFu && !rest.empty() &&
                 rest.front() == ':';
            if (ok) rest.remove_prefix(1);
            ok = ok && TakeQuoted(rest, v.data) && rest.empty();
            if (ok) {
                v.type = DWORD(type);
                // A name that appears twice in one key keeps its first place and takes the later
                // contents.
                if (Value* old = FindValue(*current, v.name))
                    *old = std::move(v);
                else
                    current->values.push_back(std::move(v));
            }
        }
        if (!ok) s.damaged = true;
    }
}

// ---- opened keys -------------------------------------------------------------------------

struct OpenKey {
    int root = 0;
    std::vector<std::string> path; // names as stored when opened
    DWORD access = 0;
};

platform::HandleTable<OpenKey>& Handles() {
    // Never destroyed: the engine's own shutdown runs at unload, after function statics
    // may already be gone, and still frees its blocks, files and libraries through here.
    static auto& table = *new platform::HandleTable<OpenKey>;
    return table;
}

std::mutex g_mutex; // one store operation at a time within the process

// The calls test specific bits such as KEY_QUERY_VALUE, so generic requests are expanded once,
// when the key is opened. Bits are only added.
DWORD NormalizeAccess(DWORD a) {
    if (a & 0x80000000u) a |= KEY_READ;       // GENERIC_READ
    if (a & 0x40000000u) a |= KEY_WRITE;      // GENERIC_WRITE
    if (a & 0x20000000u) a |= KEY_EXECUTE;    // GENERIC_EXECUTE
    if (a & 0x12000000u) a |= KEY_ALL_ACCESS; // GENERIC_ALL, MAXIMUM_ALLOWED
    return a;
}

// The opened key named by a handle; false for a bad handle.
bool Resolve(HKEY key, OpenKey& out) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        out.root = key == HKEY_CURRENT_USER ? 0 : 1;
        out.path.clear();
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    if (OpenKey* k = Handles().Get(key)) {
        out = *k;
        return true;
    }
    return false;
}

// Splits a sub-key path; a trailing '\' is allowed, empty names are not.
bool SplitPath(LPCSTR subKey, std::vector<std::string>& out) {
    out.clear();
    if (!subKey || !*subKey) return true;
    std::string_view p(subKey);
    if (p.back() == '\\') p.remove_suffix(1);
    size_t start = 0;
    for (;;) {
        size_t sep = p.find('\\', start);
        std::string_view comp = p.substr(start, sep == std::string_view::npos ? sep : sep - start);
        if (comp.empty() || comp.size() > kMaxKeyName) return false;
        out.emplace_back(comp);
        if (sep == std::string_view::npos) return true;
        start = sep + 1;
    }
}

std::string StorePath() {
    return platform::SettingsFolder() + "/registry.dat";
}

// A reading operation on the store as it is on disk now.
template <class F> LONG Read(F f) {
    std::lock_guard<std::mutex> guard(g_mutex);
    Store s;
    std::string text;
    // A file that is missing or cannot be read leaves just the two empty roots. No file lock is
    // taken, as the file is only ever replaced whole.
    if (platform::ReadHostFile(StorePath(), text)) Parse(text, s);
    return f(s);
}

// A changing operation: `f` works on the store and sets `changed`; the store file is then
// replaced whole. A damaged store file is kept beside it before the first rewrite.
template <class F> LONG Modify(F f) {
    std::lock_guard<std::mutex> guard(g_mutex);
    std::string path = StorePath();
    // Taken before the file is read and held until return; a lock around the write alone would let
    // another process save in between and lose its change. A missing file is created empty, which
    // parses as an undamaged empty store.
    platform::FileUpdateLock lock(path, true);
    if (!lock.Locked())
        return LONG(lock.Error() == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
    std::string text;
    if (!lock.Read(text)) return LONG(ERROR_READ_FAULT);
    Store s;
    Parse(text, s);
    bool changed = false;
    LONG r = f(s, changed);
    // A failed operation is never saved, even if it had already altered the tree in memory.
    if (r != LONG(ERROR_SUCCESS) || !changed) return r;
    // The registry calls report through their result only: the last error stays as it was.
    DWORD lastError = GetLastError();
    // Copies the old text before the rewrite, which would otherwise drop the unreadable lines for
    // good. The rewritten file parses cleanly, so later changes do not replace the copy.
    if (s.damaged && !text.empty()) platform::ReplaceHostFile(path + ".bad", text);
    if (!platform::ReplaceHostFile(path, Serialize(s)))
        r = LONG(GetLastError() == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
    SetLastError(lastError);
    return r;
}

// With no `size` only the type is given; with no `data` the call just reports the length. A buffer
// of 4 for 10 stored bytes gets nothing copied, 10 in *size and ERROR_MORE_DATA, so the caller can
// retry. No NUL is added to the data.
LONG CopyData(const Value& v, DWORD* type, BYTE* data, DWORD* size) {
    if (type) *type = v.type;
    if (!size) return LONG(ERROR_SUCCESS);
    DWORD needed = DWORD(v.data.size());
    if (data) {
        if (*size < needed) {
            *size = needed;
            return LONG(ERROR_MORE_DATA);
        }
        std::memcpy(data, v.data.data(), needed);
    }
    *size = needed;
    return LONG(ERROR_SUCCESS);
}

// A name into a buffer of `*size` characters; *size becomes its length.
LONG CopyName(const std::string& n, LPSTR out, DWORD* size) {
    // The size coming in counts the NUL and the size going out does not: "Path" needs at least 5
    // and gives back 4. When the name does not fit, *size is left alone, unlike in CopyData.
    if (*size <= n.size()) return LONG(ERROR_MORE_DATA);
    std::memcpy(out, n.c_str(), n.size() + 1);
    *size = DWORD(n.size());
    return LONG(ERROR_SUCCESS);
}

} // namespace

// Opens the key, adding whatever names of the path are missing. It goes through Modify even when
// the key exists, but then `changed` stays false and the file is not rewritten.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPCSTR keyClass, DWORD, DWORD access,
                     const void*, HKEY* out, DWORD* disposition) {
    if (!out) return LONG(ERROR_INVALID_PARAMETER);
    *out = 0;
    OpenKey parent;
    if (!Resolve(key, parent)) return LONG(ERROR_INVALID_HANDLE);
    std::vector<std::string> path;
    if (!subKey || !SplitPath(subKey, path)) return LONG(ERROR_INVALID_PARAMETER);
    // Keeps the tree within the depth that ReadKeyLine accepts; a deeper key would be refused when
    // the file is next read.
    if (parent.path.size() + path.size() > kMaxDepth) return LONG(ERROR_INVALID_PARAMETER);
    OpenKey opened;
    bool created = false;
    LONG r = Modify([&](Store& s, bool& changed) {
        Key* k = Walk(s, parent.root, parent.path);
        if (!k) return LONG(ERROR_KEY_DELETED);
        opened.root = parent.root;
        opened.path = parent.path;
        for (const std::string& c : path) {
            Key* next = FindSubKey(*k, c);
            if (!next) {
                // The right to create is asked only when a name is really missing, so a handle
                // without it can still open existing keys here.
                if (!(parent.access & KEY_CREATE_SUB_KEY)) return LONG(ERROR_ACCESS_DENIED);
                int64_t now = Now();
                k->time = now;
                next = &AddSubKey(*k, c);
                next->time = now;
                // The class goes to all the keys this call adds, the intermediate ones included;
                // existing keys keep theirs.
                if (keyClass) next->keyClass = keyClass;
                created = changed = true;
            }
            // Records the stored spelling, not the caller's.
            opened.path.push_back(next->name);
            k = next;
        }
        return LONG(ERROR_SUCCESS);
    });
    if (r != LONG(ERROR_SUCCESS)) return r;
    opened.access = NormalizeAccess(access);
    HKEY h = Handles().Add(std::move(opened));
    if (!h) return LONG(ERROR_NOT_ENOUGH_MEMORY);
    *out = h;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return LONG(ERROR_SUCCESS);
}

// Never adds keys. A null or empty sub-key gives a second, independent handle on the same key,
// with the access asked for here.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, DWORD access, HKEY* out) {
    if (!out) return LONG(ERROR_INVALID_PARAMETER);
    *out = 0;
    OpenKey parent;
    if (!Resolve(key, parent)) return LONG(ERROR_INVALID_HANDLE);
    std::vector<std::string> path;
    if (!SplitPath(subKey, path)) return LONG(ERROR_INVALID_PARAMETER);
    OpenKey opened;
    LONG r = Read([&](Store& s) {
        Key* k = Walk(s, parent.root, parent.path);
        if (!k) return LONG(ERROR_KEY_DELETED);
        opened.root = parent.root;
        opened.path = parent.path;
        for (const std::string& c : path) {
            if (!(k = FindSubKey(*k, c))) return LONG(ERROR_FILE_NOT_FOUND);
            opened.path.push_back(k->name);
        }
        return LONG(ERROR_SUCCESS);
    });
    if (r != LONG(ERROR_SUCCESS)) return r;
    opened.access = NormalizeAccess(access);
    HKEY h = Handles().Add(std::move(opened));
    if (!h) return LONG(ERROR_NOT_ENOUGH_MEMORY);
    *out = h;
    return LONG(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
    // The predefined roots are not in the table, so closing them succeeds and does nothing.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return LONG(ERROR_SUCCESS);
    return Handles().Remove(key) ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_HANDLE);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    OpenKey k;
    if (!Resolve(key, k)) return LONG(ERROR_INVALID_HANDLE);
    if (data && !size) return LONG(ERROR_INVALID_PARAMETER);
    if (!(k.access & KEY_QUERY_VALUE)) return LONG(ERROR_ACCESS_DENIED);
    std::string_view n = name ? name : "";
    return Read([&](Store& s) {
        Key* at = Walk(s, k.root, k.path);
        if (!at) return LONG(ERROR_KEY_DELETED);
        Value* v = FindValue(*at, n);
        if (!v) return LONG(ERROR_FILE_NOT_FOUND);
        return CopyData(*v, type, data, size);
    });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    OpenKey k;
    if (!Resolve(key, k)) return LONG(ERROR_INVALID_HANDLE);
    if (!data && size) return LONG(ERROR_INVALID_PARAMETER);
    if (!(k.access & KEY_SET_VALUE)) return LONG(ERROR_ACCESS_DENIED);
    std::string_view n = name ? name : "";
    if (n.size() > kMaxValueName) return LONG(ERROR_INVALID_PARAMETER);
    // The bytes are copied whole, so a string's NUL is stored only if the caller counted it in
    // `size`.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return Modify([&](Store& s, bool& changed) {
        Key* at = Walk(s, k.root, k.path);
        if (!at) return LONG(ERROR_KEY_DELETED);
        Value* v = FindValue(*at, n);
        if (!v) {
            at->values.push_back(Value{std::string(n), type, std::move(bytes)});
        } else {
            // The stored name is left alone: setting "PATH" where "Path" exists changes type and
            // data but keeps the name "Path".
            v->type = type;
            v->data = std::move(bytes);
        }
        at->time = Now();
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    OpenKey k;
    if (!Resolve(key, k)) return LONG(ERROR_INVALID_HANDLE);
    if (!(k.access & KEY_SET_VALUE)) return LONG(ERROR_ACCESS_DENIED);
    std::string_view n = name ? name : "";
    return Modify([&](Store& s, bool& changed) {
        Key* at = Walk(s, k.root, k.path);
        if (!at) return LONG(ERROR_KEY_DELETED);
        Value* v = FindValue(*at, n);
        if (!v) return LONG(ERROR_FILE_NOT_FOUND);
        // FindValue points into the vector, so subtracting its start gives the index to erase.
        // Later values move down by one, which shifts the indexes RegEnumValueA uses.
        at->values.erase(at->values.begin() + (v - at->values.data()));
        at->time = Now();
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    OpenKey k;
    if (!Resolve(key, k)) return LONG(ERROR_INVALID_HANDLE);
    std::vector<std::string> path;
    if (!subKey || !SplitPath(subKey, path)) return LONG(ERROR_INVALID_PARAMETER);
    std::vector<std::string> full = k.path;
    // An empty sub-key leaves `full` as the handle's own path, so that key itself is deleted; only
    // with a root handle is `full` empty, and roots cannot go.
    full.insert(full.end(), path.begin(), path.end());
    if (full.empty()) return LONG(ERROR_ACCESS_DENIED); // a root
    return Modify([&](Store& s, bool& changed) {
        // Tells a handle whose own key is gone (ERROR_KEY_DELETED) from a sub-key that does not
        // exist (ERROR_FILE_NOT_FOUND).
        if (!Walk(s, k.root, k.path)) return LONG(ERROR_KEY_DELETED);
        std::vector<std::string> parentPath(full.begin(), full.end() - 1);
        Key* parent = Walk(s, k.root, parentPath);
        Key* target = parent ? FindSubKey(*parent, full.back()) : nullptr;
        if (!target) return LONG(ERROR_FILE_NOT_FOUND);
        // Only a key without sub-keys can go, so a tree is deleted from its leaves up; values do
        // not prevent it and vanish with the key.
        if (!target->subKeys.empty()) return LONG(ERROR_ACCESS_DENIED);
        parent->subKeys.erase(parent->subKeys.begin() + (target - parent->subKeys.data()));
        parent->time = Now();
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
    OpenKey k;
    if (!Resolve(key, k)) return LONG(ERROR_INVALID_HANDLE);
    if (!name || !nameSize || (data && !dataSize)) return LONG(ERROR_INVALID_PARAMETER);
    if (!(k.access & KEY_QUERY_VALUE)) return LONG(ERROR_ACCESS_DENIED);
    return Read([&](Store& s) {
        Key* at = Walk(s, k.root, k.path);
        if (!at) return LONG(ERROR_KEY_DELETED);
        // The index applies to the store as read for this call, so changes between two calls can
        // make an enumeration skip or repeat a value.
        if (index >= at->values.size()) return LONG(ERROR_NO_MORE_ITEMS);
        const Value& v = at->values[index];
        // Replaces *nameSize with the length of the name, so a caller in a loop must set it back
        // to the buffer's size before the next call.
        LONG r = CopyName(v.name, name, nameSize);
        if (r != LONG(ERROR_SUCCESS)) return r;
        return CopyData(v, type, data, dataSize);
    });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, LPSTR keyClass,
                   DWORD* classSize, FILETIME* lastWriteTime) {
    OpenKey k;
    if (!Resolve(key, k)) return LONG(ERROR_INVALID_HANDLE);
    if (!name || !nameSize || (keyClass && !classSize)) return LONG(ERROR_INVALID_PARAMETER);
    if (!(k.access & KEY_ENUMERATE_SUB_KEYS)) return LONG(ERROR_ACCESS_DENIED);
    return Read([&](Store& s) {
        Key* at = Walk(s, k.root, k.path);
        if (!at) return LONG(ERROR_KEY_DELETED);
        if (index >= at->subKeys.size()) return LONG(ERROR_NO_MORE_ITEMS);
        // Sub-keys come in name order, whatever order they were created in.
        const Key& sub = at->subKeys[index];
        LONG r = CopyName(sub.name, name, nameSize);
        if (r != LONG(ERROR_SUCCESS)) return r;
        if (keyClass) {
            r = CopyName(sub.keyClass, keyClass, classSize);
            if (r != LONG(ERROR_SUCCESS)) return r;
        }
        if (lastWriteTime) *lastWriteTime = platform::FileTimeFromTicks(sub.time);
        return LONG(ERROR_SUCCESS);
    });
}

namespace platform {

std::string RegistryPath() {
    return StorePath();
}

// Drops the opened handles only; the stored keys and the file are untouched.
void RegistryCloseAll() {
    Handles().Clear();
}

size_t RegistryOpenKeys() {
    return Handles().Size();
}

} // namespace platform
