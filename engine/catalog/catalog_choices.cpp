/*
 * Edits, searches and copies the choices and finish types that a catalogue keeps for its blocks.
 * Cluster t of kCatListBlockFinishTypeChoices holds the 16-bit ranks of the choices that finish
 * type t offers, and blocks, families and sub-options name finish types by rank too. A move
 * therefore ends by renumbering the references, and a merge redirects them before the replaced
 * item goes. A choice with BCF_PER_ARTICLE carries its own price list, with rows laid out for the
 * blocks of one finish type, so two ordinary finish types may not share it. The editing calls
 * check and ask first, then write the lists, and size or clear the price lists around that write;
 * catalogues read on demand are refused.
 */
#include "engine/catalog/catalog_choices.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Copies the record out, so later edits of the catalogue do not show in it. On false, for a rank
// out of range or a list with another record size, the output is left untouched and must not be
// read.
bool ReadOption(const CATALOG* c, int rank, OPTION* out) {
    const LIST* l = c->UseList(kCatListBlockFinishTypes);
    if (rank < 0 || rank >= l->count || l->itemSize != int(sizeof(OPTION))) return false;
    std::memcpy(out, l->UseItem(rank), sizeof *out);
    return true;
}

// The byte copy includes the header of the price list, so the copy and the stored choice refer to
// the same rows. Reading prices through the copy works; clearing or destroying them through it
// would hit the stored choice.
bool ReadChoice(const CATALOG* c, int rank, BLOCKCHOICE* out) {
    const LIST* l = c->UseList(kCatListBlockChoices);
    if (rank < 0 || rank >= l->count || l->itemSize != int(sizeof(BLOCKCHOICE))) return false;
    std::memcpy(static_cast<void*>(out), l->UseItem(rank), sizeof *out);
    return true;
}

// Gives the record inside the catalogue's list, so writes take effect at once. Fetch it again
// after an insertion, removal or move, since another choice may then stand at that place.
BLOCKCHOICE* UseChoice(const CATALOG* c, int rank) {
    const LIST* l = c->UseList(kCatListBlockChoices);
    if (rank < 0 || rank >= l->count || l->itemSize != int(sizeof(BLOCKCHOICE))) return nullptr;
    return static_cast<BLOCKCHOICE*>(l->UseItem(rank));
}

// A rank that cannot be read counts as not generic.
bool IsGeneric(const CATALOG* c, int type) {
    OPTION o;
    return ReadOption(c, type, &o) && (o.flags & OPTF_GENERIC);
}

bool IsPerArticle(const CATALOG* c, int choice) {
    BLOCKCHOICE b;
    return ReadChoice(c, choice, &b) && (b.flags & BCF_PER_ARTICLE);
}

// Returns a copy of the cluster in its stored order, so callers can loop over it while they change
// the catalogue. An unknown finish type gives an empty vector, the same as one without finishes.
std::vector<int> Finishes(const CATALOG* c, int type) {
    std::vector<int> out;
    const VLIST* v = c->UseVList(kCatListBlockFinishTypeChoices);
    if (!v || type < 0 || type >= v->clusters.count) return out;
    int32_t n = 0;
    const auto* items = static_cast<const uint8_t*>(v->UseCluster(type, &n));
    for (int i = 0; items && i < n; ++i)
        out.push_back(orvex::ItemGet<int16_t>(items, 2 * i));
    return out;
}

bool Offers(const CATALOG* c, int type, int choice) {
    for (int k : Finishes(c, type))
        if (k == choice) return true;
    return false;
}

// The ordinary finish types other than `except` that offer the choice.
int OrdinaryOffers(const CATALOG* c, int choice, int except) {
    const VLIST* v = c->UseVList(kCatListBlockFinishTypeChoices);
    int n = 0;
    // A finish type counts once even if its cluster repeats the choice. Passing -2 as the
    // exception matches no rank and so excludes nothing.
    for (int t = 0; v && t < v->clusters.count; ++t)
        if (t != except && !IsGeneric(c, t) && Offers(c, t, choice)) ++n;
    return n;
}

LIST PriceListOf(const BLOCKCHOICE& b) {
    return b.AsVariant()->GetList();
}

// Empties a choice's price list in place (the LIST stays usable).
void ClearPrices(const CATALOG* c, int choice) {
    if (BLOCKCHOICE* b = UseChoice(c, choice)) {
        // The list header is a local copy here. Without SetList the stored header would keep its
        // old count over the cleared rows.
        LIST l = b->AsVariant()->GetList();
        l.Clear();
        b->AsVariant()->SetList(l);
    }
}

std::string Text(int id) {
    // The zeroed buffer yields an empty text when the load writes nothing.
    char text[512] = {};
    orvex::LoadResourceString(0, id, text, sizeof text);
    return text;
}

// A question with OK and Cancel, titled "Attention"; whether the user went on.
bool Ask(int id) {
    return orvex::ShowMessageBox(Text(id).c_str(), Text(215).c_str(),
                                 orvex::kMbOkCancel | orvex::kMbIconWarning) == orvex::kIdOk;
}

// "<code>\nCe choix avec prix par article est utilisé par plusieurs options !"
void WarnSharedPerArticle(const char* code) {
    char text[600];
    const std::string format = Text(716);
    // A code may fill its field without a closing zero, so the length is bounded at 9 characters.
    const std::string c(code, strnlen(code, 9));
    // The format is the engine's own string: its one %s takes the code.
    const size_t at = format.find("%s");
    // The code is spliced in by hand instead of using the loaded text as a printf format, so other
    // percent signs in it show as they are. A text without %s is shown unchanged.
    std::string shown =
        at == std::string::npos ? format : format.substr(0, at) + c + format.substr(at + 2);
    std::snprintf(text, sizeof text, "%s", shown.c_str());
    orvex::ShowMessageBox(text, Text(215).c_str(), orvex::kMbOk | orvex::kMbIconWarning);
}

// A null list or one whose items are not 2 bytes wide gives an empty vector, which the callers
// below take as a finish type without finishes.
std::vector<int16_t> ShortsOf(const LSSHORT* l) {
    std::vector<int16_t> out;
    if (!l || l->itemSize != 2) return out;
    for (int i = 0; i < l->count; ++i) {
        // An item that cannot be read stays -1, and ValidFinishes then refuses the whole list.
        int16_t v = -1;
        l->GetItem(&v, i, 0);
        out.push_back(v);
    }
    return out;
}

void FillShorts(LSSHORT* out, const std::vector<int>& values) {
    if (!out) return;
    if (out->itemSize != 2) out->Create(kLsShortStep, 2);
    // Resetting the count drops what the caller's list held before, so the result replaces it and
    // is not appended.
    out->count = 0;
    for (int v : values) {
        const int16_t s = int16_t(v);
        out->AddItem(&s);
    }
}

// The code and the rows of a price list are not compared. Sub-options are compared as plain ranks,
// so between two catalogues they match only when the ranks are the same numbers.
bool EqualChoices(const BLOCKCHOICE& a, const BLOCKCHOICE& b) {
    if (std::strncmp(a.name, b.name, sizeof a.name) != 0) return false;
    if (a.flags != b.flags || a.priceGroup != b.priceGroup || a.chainNumber != b.chainNumber)
        return false;
    // Choices priced per article take their prices from their lists, so a difference in the single
    // prices does not count for them.
    if (!(a.flags & BCF_PER_ARTICLE) && (a.price != b.price || a.purchasePrice != b.purchasePrice))
        return false;
    return std::memcmp(a.subOptions, b.subOptions, sizeof a.subOptions) == 0;
}

// Renumbers every reference to a list whose item moved from `from` to `to` (its final rank).
void RemapMoved(CATALOG* c, int list, int from, int to) {
    // Moving 2 to 5 gives 2 to 5, 3 to 2, 4 to 3 and 5 to 4; moving 5 to 2 gives 5 to 2, 2 to 3, 3
    // to 4 and 4 to 5. Ranks outside the span stay.
    auto map = [&](int v) {
        if (v == from) return to;
        if (from < to && v > from && v <= to) return v - 1;
        if (to < from && v >= to && v < from) return v + 1;
        return v;
    };
    int n = 0;
    const CATREFROW* rows = CATALOG_ReferenceRows(&n);
    for (int r = 0; r < n; ++r) {
        if (rows[r].referenced != list || rows[r].count <= 0) continue;
        LIST* h = c->UseList(rows[r].holder);
        // A holder whose records are too short for the referenced fields is passed over, which
        // keeps the reads and writes inside each record.
        if (!h || h->itemSize < rows[r].offset + 2 * rows[r].count) continue;
        for (int i = 0; i < h->count; ++i) {
            auto* rec = static_cast<uint8_t*>(h->UseItem(i));
            for (int k = 0; rec && k < rows[r].count; ++k) {
                const int at = rows[r].offset + 2 * k;
                const int16_t v = orvex::ItemGet<int16_t>(rec, at);
                // Negative values name no item and must stay as they are.
                if (v >= 0) orvex::ItemPut(rec, at, int16_t(map(v)));
            }
        }
    }
}

// Moves item `from` of a list to before `before`, with its cluster of the child VLIST; both
// move or neither does. The final rank, or -1.
int MoveWithChild(CATALOG* c, int list, int child, int from, int before) {
    LIST* l = c->UseList(list);
    VLIST* v = c->UseVList(child);
    if (!l || from < 0 || from >= l->count || before < 0 || before > l->count) return -1;
    // The position `before` is counted while the item is still in place. Moving 2 before 5 ends at
    // rank 4, as the items between close up; moving 5 before 2 ends at 2. Moving 2 before 2 or
    // before 3 changes nothing.
    const int to = before > from ? before - 1 : before;
    if (to == from) return from;
    // The list's move needs one spare item: once it has it, moving back cannot fail.
    if (!l->OldMoveItem(from, before)) return -1;
    // The cluster moves along when the child has one cluster per item of the list.
    if (v && v->clusters.count == l->count && !v->MoveCluster(from, before)) {
        // The same arithmetic in reverse: an item that went from 5 to 2 is put before 6, which
        // ends at 5 again, and one that went from 2 to 4 is put before 2.
        l->OldMoveItem(to, from > to ? from + 1 : from);
        return -1;
    }
    // References are renumbered only after both moves have worked, so the failure paths above have
    // none to restore.
    RemapMoved(c, list, from, to);
    return to;
}

} // namespace

void BLOCKCHOICE::Init() {
    // The clearing comes first because zero is a real rank: the reference fields set below need -1
    // to mean none. It also leaves the price list empty.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    slots78[0] = slots78[1] = slots78[2] = -1;
    chain = -1;
    pricing = 255;
    slot113 = 1;
    flags |= BCF_ADDED;
    // Members of a packed record are set one by one, never through references.
    for (int i = 0; i < 6; ++i)
        subOptions[i] = -1;
    for (int i = 0; i < 8; ++i)
        textures[i] = -1;
}

// ---------------------------------------------------------------------------------------
// Which finish types offer a choice

int CTBC6(CATALOG* catalogue, int rank, LSSHORT* finishTypes) {
    // The result has three forms: -1 when no finish type offers the choice, the rank when exactly
    // one does, and minus the number when several do. Offered by types 3 and 7 it is -2, by type 3
    // alone it is 3.
    if (!catalogue) return -1;
    const VLIST* v = catalogue->UseVList(kCatListBlockFinishTypeChoices);
    std::vector<int> ordinary, generic;
    for (int t = 0; v && rank >= 0 && t < v->clusters.count; ++t)
        if (Offers(catalogue, t, rank)) (IsGeneric(catalogue, t) ? generic : ordinary).push_back(t);
    // Generic finish types count only when no ordinary one offers the choice. One ordinary and
    // four generic offers therefore still give the ordinary type's rank.
    const std::vector<int>& found = ordinary.empty() ? generic : ordinary;
    // The list is filled even when nothing was found, which empties what the caller had in it.
    FillShorts(finishTypes, found);
    if (found.empty()) return -1;
    return found.size() == 1 ? found[0] : -int(found.size());
}

// Finds the lowest-ranked finish type offering the choice, generic ones included. Items are read
// one at a time through the file handle, so it also serves catalogues read on demand.
int CATALOG::GetFirstBlockChoiceOption(int choice) const {
    const VLIST* v = UseVList(kCatListBlockFinishTypeChoices);
    if (!v || choice < 0) return -1;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    for (int t = 0; t < v->clusters.count; ++t) {
        const int n = v->GetClusterNb(t, file);
        for (int i = 0; i < n; ++i) {
            int16_t value;
            // An item that fails to read is skipped and the search goes on.
            if (v->GetItemInCluster(&value, t, i, file) && value == choice) return t;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Block choices

int CTBC1(CATALOG* catalogue, const BLOCKCHOICE* record) {
    return catalogue && record ? catalogue->AddItemInCluster(kCatListBlockChoices, record) : 0;
}

int CTBC2(CATALOG* catalogue, const BLOCKCHOICE* record, int rank) {
    return catalogue && record
               ? catalogue->InsertItemInCluster(kCatListBlockChoices, record, -1, rank)
               : 0;
}

// Returns 0 for a refusal by the user as well as for a failure. Without `confirm` the questions
// are left out, but a choice shared by several finish types is still refused when it would become
// priced per article.
int CTBC3(CATALOG* catalogue, const BLOCKCHOICE* record, int rank, int confirm) {
    BLOCKCHOICE old;
    if (!catalogue || !record || catalogue->IsOnDemand() || !ReadChoice(catalogue, rank, &old))
        return 0;
    const bool wasOwn = old.flags & BCF_PER_ARTICLE, isOwn = record->flags & BCF_PER_ARTICLE;
    // Every question is asked before anything changes: a refusal leaves the choice as it was.
    if (wasOwn && !isOwn && confirm && !Ask(708)) return 0;
    // A result below -1 means that at least two finish types offer the choice. Its price rows can
    // follow the blocks of just one of them.
    if (!wasOwn && isOwn && CTBC6(catalogue, rank, nullptr) < -1) {
        WarnSharedPerArticle(record->code);
        return 0;
    }
    VLIST* decors = catalogue->UseVList(kCatListBlockChoiceDecors);
    const bool hasDecors =
        decors && rank < decors->clusters.count && decors->GetClusterNb(rank, 0) > 0;
    // The decors go when the choice gives up its own ones or when slots78[1] changes. With an
    // empty cluster there is nothing to lose, and no question is asked.
    const bool loseDecors =
        hasDecors && (((old.flags & BCF_OWN_DECORS) && !(record->flags & BCF_OWN_DECORS)) ||
                      old.slots78[1] != record->slots78[1]);
    if (loseDecors && confirm && !Ask(707)) return 0;
    if (!catalogue->PutItemInCluster(kCatListBlockChoices, record, -1, rank)) return 0;
    // The cluster is cleared after the record is written, so a failed write leaves the decors in
    // place.
    if (loseDecors && !decors->ClearCluster(rank)) return 0;
    return 1;
}

int CTBC4(CATALOG* catalogue, BLOCKCHOICE* record, int rank) {
    return catalogue && record ? catalogue->GetItemInCluster(kCatListBlockChoices, record, -1, rank)
                               : 0;
}

int CTBC5(CATALOG* catalogue, int rank) {
    if (!catalogue || rank < 0 || rank >= catalogue->UseList(kCatListBlockChoices)->count) return 0;
    return catalogue->RemoveItemsInCluster(kCatListBlockChoices, -1, rank, 1);
}

int CATALOG::MoveBlockChoice(int from, int before, int merge) {
    if (IsOnDemand()) return 0;
    const int count = UseList(kCatListBlockChoices)->count;
    // In a merge `before` names the choice to be replaced and not a gap, so it must be an existing
    // rank other than the moved one; the end of the list is allowed for a plain move only.
    if (merge && (before < 0 || before >= count || before == from)) return 0;
    const int to =
        MoveWithChild(this, kCatListBlockChoices, kCatListBlockChoiceDecors, from, before);
    if (to < 0) return 0;
    if (!merge) return 1;
    // The choice that was at the target goes; what referred to it now names the moved one.
    // A redirection that fails changes nothing, and the move is taken back.
    const int old = before > from ? before : before + 1;
    // Both ranks here are those after the move. Moving 1 onto 4 gives to = 3 and old = 4; moving 5
    // onto 2 gives to = 2 and old = 3.
    if (!RedirectReferences(kCatListBlockChoices, old, -1, -1, to, -1, -1)) {
        MoveWithChild(this, kCatListBlockChoices, kCatListBlockChoiceDecors, to,
                      from > to ? from + 1 : from);
        return 0;
    }
    // The replaced choice stands directly behind the moved one in both directions, so its removal
    // does not change the moved choice's rank. It must come after the redirection, while the old
    // rank can still be named.
    return RemoveItemsInCluster(kCatListBlockChoices, -1, old, 1);
}

// With a finish type of 0 or more, the matching position counts inside that type's cluster; with a
// negative type it is a rank in the list of choices. Both are turned into ranks before anything
// changes.
int CTBC7(CATALOG* catalogue, int sourceType, int sourcePosition, int targetType,
          int targetPosition, int merge) {
    if (!catalogue || catalogue->IsOnDemand()) return 0;
    const int count = catalogue->UseList(kCatListBlockChoices)->count;
    int from = sourcePosition, before = targetPosition;
    if (sourceType >= 0) {
        const std::vector<int> f = Finishes(catalogue, sourceType);
        if (sourcePosition < 0 || sourcePosition >= int(f.size())) return 0;
        from = f[size_t(sourcePosition)];
    }
    if (targetType >= 0) {
        // For a type offering 4, 5 and 6, position 1 means before choice 5 and position 3 means
        // before 7, just behind the last. An empty type sends the choice to the end of the list.
        const std::vector<int> f = Finishes(catalogue, targetType);
        if (targetPosition < 0 || targetPosition > int(f.size())) return 0;
        // Before the finish at that position; past the last one, after it.
        before = targetPosition < int(f.size()) ? f[size_t(targetPosition)]
                 : f.empty()                    ? count
                                                : f.back() + 1;
    }
    if (from < 0 || from >= count || before < 0 || before > count) return 0;
    if (sourceType >= 0 && targetType >= 0) {
        VLIST* v = catalogue->UseVList(kCatListBlockFinishTypeChoices);
        // Where the item stands once it has left its old place: inside one finish type, moving
        // position 1 before position 4 ends at 3. Between two types the position holds as given.
        const int at = targetType == sourceType && targetPosition > sourcePosition
                           ? targetPosition - 1
                           : targetPosition;
        // The cluster entry moves first, while its value is still the choice's old rank;
        // MoveBlockChoice then renumbers the choice.
        if (!v->MoveItemToCluster(sourceType, sourcePosition, targetType, targetPosition)) return 0;
        if (!catalogue->MoveBlockChoice(from, before, merge)) {
            v->MoveItemToCluster(targetType, at, sourceType, sourcePosition);
            return 0;
        }
        return 1;
    }
    // With fewer than two finish types given, no entry passes from one type to another; just the
    // choice changes place.
    return catalogue->MoveBlockChoice(from, before, merge);
}

// ---------------------------------------------------------------------------------------
// Block finish types

namespace {

// Refuses per-article finishes that an ordinary finish type other than `except` offers
// already (-2: any); a generic finish type takes them all.
bool PerArticleFree(CATALOG* c, const OPTION* record, const std::vector<int16_t>& finishes,
                    int except) {
    // Generic finish types do not count in OrdinaryOffers either, so listing a per-article choice
    // in one never makes a conflict.
    if (record->flags & OPTF_GENERIC) return true;
    for (int16_t f : finishes) {
        BLOCKCHOICE b;
        if (!ReadChoice(c, f, &b) || !(b.flags & BCF_PER_ARTICLE)) continue;
        // For a replacement `except` is the type's own rank, so a per-article finish it already
        // offers is no conflict with itself.
        if (OrdinaryOffers(c, f, except) > 0) {
            WarnSharedPerArticle(b.code);
            return false;
        }
    }
    return true;
}

// New per-article finishes of a finish type without rows get the rows of its blocks; the
// blocks' offsets follow.
int SizeFinishLists(CATALOG* c, int type) {
    // A failed list does not stop the loop: the remaining finishes still get their rows and the
    // offsets are still updated, and the failure shows in the result.
    int ok = 1;
    for (int f : Finishes(c, type)) {
        BLOCKCHOICE* b = UseChoice(c, f);
        if (!b || !(b->flags & BCF_PER_ARTICLE)) continue;
        LIST l = b->AsVariant()->GetList();
        // A list that has rows keeps them with their prices. This is why a finish dropped by its
        // last ordinary type is emptied elsewhere: its next type can then lay out rows for its own
        // blocks.
        if (l.count > 0) continue;
        ok &= c->InitOptionPriceList(type, &l);
        b->AsVariant()->SetList(l);
    }
    c->UpdateOptionOffsets(type);
    return ok;
}

// Checked before a cluster is written, as the other methods use its values as ranks. An empty list
// passes.
bool ValidFinishes(const CATALOG* c, const std::vector<int16_t>& finishes) {
    for (int16_t f : finishes)
        if (f < 0 || f >= c->UseList(kCatListBlockChoices)->count) return false;
    return true;
}

} // namespace

// A rank of -1 appends, and a rank equal to the count does the same. The rank is resolved to a
// real one at once because the sizing at the end needs it.
int D2121(CATALOG* catalogue, const OPTION* record, const LSSHORT* finishes, int rank) {
    if (!catalogue || !record || catalogue->IsOnDemand()) return 0;
    const std::vector<int16_t> list = ShortsOf(finishes);
    const int count = catalogue->UseList(kCatListBlockFinishTypes)->count;
    if (rank == -1) rank = count;
    if (rank < 0 || rank > count || !ValidFinishes(catalogue, list)) return 0;
    // The new finish type has no rank yet, so no type is excluded from the check.
    if (!PerArticleFree(catalogue, record, list, -2)) return 0;
    // The ranks go into a fresh list of 16-bit items, since the caller's list may be null or have
    // another item size. It belongs to this method and is destroyed on each path out.
    LIST data;
    data.Create(kLsShortStep, 2);
    if (!list.empty() && !data.AddItems(list.data(), int(list.size()))) {
        data.Destroy();
        return 0;
    }
    const int ok =
        catalogue->InsertItemInCluster(kCatListBlockFinishTypes, record, &data, -1, rank);
    data.Destroy();
    // Price rows can be laid out only now, since SizeFinishLists reads the finishes back from the
    // stored cluster.
    return ok ? SizeFinishLists(catalogue, rank) : 0;
}

int D2120(CATALOG* catalogue, const OPTION* record, const LSSHORT* finishes) {
    return D2121(catalogue, record, finishes, -1);
}

int D2122(CATALOG* catalogue, const OPTION* record, const LSSHORT* finishes, int rank) {
    if (!catalogue || !record || catalogue->IsOnDemand()) return 0;
    const std::vector<int16_t> list = ShortsOf(finishes);
    if (rank < 0 || rank >= catalogue->UseList(kCatListBlockFinishTypes)->count ||
        !ValidFinishes(catalogue, list))
        return 0;
    // The type's own rank is excluded, so it can keep the per-article finishes it has.
    if (!PerArticleFree(catalogue, record, list, rank)) return 0;
    LIST data;
    data.Create(kLsShortStep, 2);
    if (!list.empty() && !data.AddItems(list.data(), int(list.size()))) {
        data.Destroy();
        return 0;
    }
    // Taken before the write, which replaces the cluster. With former finishes 3 and 4 and new
    // ones 4 and 6, only 3 is a candidate for losing its prices.
    const std::vector<int> former = Finishes(catalogue, rank);
    const int ok = catalogue->PutItemInCluster(kCatListBlockFinishTypes, record, nullptr, &data,
                                               nullptr, -1, rank);
    data.Destroy();
    if (!ok) return 0;
    // Former per-article finishes that only this finish type offered lose their prices.
    for (int f : former)
        if (std::find(list.begin(), list.end(), int16_t(f)) == list.end() &&
            IsPerArticle(catalogue, f) && OrdinaryOffers(catalogue, f, -2) == 0)
            ClearPrices(catalogue, f);
    // Comes after the clearing: finishes that stayed keep their filled lists, and newly listed
    // ones without rows get them.
    return SizeFinishLists(catalogue, rank);
}

int D2123(CATALOG* catalogue, OPTION* record, LSSHORT* finishes, int rank) {
    if (!catalogue || !record) return 0;
    // A list made for other items is set up again for 16-bit ranks before it receives them.
    if (finishes && finishes->itemSize != 2) finishes->Create(kLsShortStep, 2);
    return catalogue->GetItemInCluster(kCatListBlockFinishTypes, record, nullptr, finishes, nullptr,
                                       -1, rank);
}

namespace {
int RemoveFinishType(CATALOG* c, int rank, int confirm) {
    if (c->IsOnDemand() || rank < 0 || rank >= c->UseList(kCatListBlockFinishTypes)->count)
        return 0;
    const std::vector<int> finishes = Finishes(c, rank);
    // The question comes at most once. The first per-article finish decides: if its list has rows
    // the user is asked, if it is empty the removal goes on without asking.
    if (confirm) {
        for (int f : finishes) {
            BLOCKCHOICE b;
            if (!ReadChoice(c, f, &b) || !(b.flags & BCF_PER_ARTICLE)) continue;
            if (PriceListOf(b).count > 0 && !Ask(715)) return 0;
            break;
        }
    }
    // Prices are cleared while the finish type still exists, with its own rank excluded from the
    // count. After the removal its cluster could no longer be matched to this rank.
    for (int f : finishes)
        if (IsPerArticle(c, f) && OrdinaryOffers(c, f, rank) == 0) ClearPrices(c, f);
    return c->RemoveItemsInCluster(kCatListBlockFinishTypes, -1, rank, 1);
}
} // namespace

int D2124(CATALOG* catalogue, int rank, int confirm) {
    return catalogue ? RemoveFinishType(catalogue, rank, confirm) : 0;
}

// Removes without a question, even when prices go with it.
int CATALOG::RemoveBlockFinishType(int rank) {
    return RemoveFinishType(this, rank, 0);
}

int CATALOG::MoveBlockFinishType(int from, int before, int merge) {
    const int count = UseList(kCatListBlockFinishTypes)->count;
    if (IsOnDemand() || from < 0 || from >= count || before < 0 || before > count) return 0;
    // As with choices, a merge needs an existing finish type other than the moved one as its
    // target.
    if (merge && (before >= count || before == from)) return 0;
    // Moves of choices made so far, {from, to}, taken back in reverse when a later step fails.
    std::vector<std::pair<int, int>> moved;
    // Moves are taken back newest first, because each recorded pair holds only for the order that
    // its own move left. The pair {5, 2} is undone by moving 2 before 6. The result 0 is passed on
    // as the failure.
    auto undo = [&] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            MoveWithChild(this, kCatListBlockChoices, kCatListBlockChoiceDecors, it->second,
                          it->first > it->second ? it->first + 1 : it->first);
        return 0;
    };
    auto moveChoice = [&](int choice, int target) {
        const int to =
            MoveWithChild(this, kCatListBlockChoices, kCatListBlockChoiceDecors, choice, target);
        if (to < 0) return false;
        moved.push_back({choice, to});
        return true;
    };
    // In this form the order of the choices follows the order of the finish types, so moving the
    // type alone would break it.
    if (IsUnflatForm()) {
        // Its choices lie together in list 21, in finish-type order: they go along, before the
        // choices of the finish type at the target.
        std::vector<int> own = Finishes(this, from);
        std::sort(own.begin(), own.end());
        const int choices = UseList(kCatListBlockChoices)->count;
        int target = choices;
        // Looks for the first finish type from `before` on, other than the moved one, that has
        // choices, and takes its lowest choice. If there is none, the target stays at the end of
        // the list.
        for (int t = before; t < count && target == choices; ++t) {
            if (t == from) continue;
            const std::vector<int> f = Finishes(this, t);
            if (!f.empty()) target = *std::min_element(f.begin(), f.end());
        }
        // Towards the front the lowest choice goes first. With choices 7, 8, 9 and target 3, the
        // moves are 7 before 3, 8 before 4 and 9 before 5; each leaves the ranks of those still
        // waiting unchanged.
        if (!own.empty() && target < own.front()) {
            for (size_t i = 0; i < own.size(); ++i)
                if (!moveChoice(own[i], target + int(i))) return undo();
        } else if (!own.empty() && target > own.back() + 1) {
            // Towards the back the highest goes first. With choices 2, 3 and target 6, 3 goes
            // before 6 and lands at 5, then 2 goes before 5 and lands at 4, so their order is
            // kept. A target directly behind the last choice needs no move.
            for (size_t i = own.size(); i-- > 0;)
                if (!moveChoice(own[i], target - int(own.size() - 1 - i))) return undo();
        }
    }
    // The type and its cluster follow after the choices, because the target above was worked out
    // with the old finish-type ranks.
    const int to =
        MoveWithChild(this, kCatListBlockFinishTypes, kCatListBlockFinishTypeChoices, from, before);
    if (to < 0) return undo();
    if (!merge) return 1;
    const int old = before > from ? before : before + 1;
    // The replaced type now stands at to + 1, as in MoveBlockChoice, and its references must be
    // handed over before it is removed.
    if (!RedirectReferences(kCatListBlockFinishTypes, old, -1, -1, to, -1, -1)) {
        // The type goes back first and the choices after it, the reverse of the order in which
        // they moved.
        MoveWithChild(this, kCatListBlockFinishTypes, kCatListBlockFinishTypeChoices, to,
                      from > to ? from + 1 : from);
        return undo();
    }
    return RemoveItemsInCluster(kCatListBlockFinishTypes, -1, old, 1);
}

int D2125(CATALOG* catalogue, int rank, int target, int merge) {
    return catalogue ? catalogue->MoveBlockFinishType(rank, target, merge) : 0;
}

// ---------------------------------------------------------------------------------------
// Further operations

int CTIOPE(CATALOG* catalogue, int finishType) {
    // One per-article finish is enough for 1. A type without finishes, or one that does not exist,
    // gives 0.
    if (!catalogue || finishType < 0) return 0;
    for (int f : Finishes(catalogue, finishType))
        if (IsPerArticle(catalogue, f)) return 1;
    return 0;
}

// The result has the same three forms as that of CTBC6: -1 for no block, the rank of a single one,
// or minus the number of blocks.
int CTGOB1(CATALOG* catalogue, int finishType, LSSHORT* blocks) {
    std::vector<int> found;
    const LIST* l = catalogue ? catalogue->UseList(kCatListBlocks) : nullptr;
    for (int b = 0; l && finishType >= 0 && b < l->count; ++b) {
        BLOCK r;
        std::memcpy(&r, l->UseItem(b), sizeof r);
        // A block may name the finish type in more than one of its eight slots; stopping at the
        // first hit lists it once.
        for (int k = 0; k < 8; ++k)
            if (r.finishTypes[k] == finishType) {
                found.push_back(b);
                break;
            }
    }
    FillShorts(blocks, found);
    if (found.empty()) return -1;
    return found.size() == 1 ? found[0] : -int(found.size());
}

// Returns how many choices were changed, so 0 also covers an unknown finish type and a catalogue
// read on demand.
int CTSTEP1(CATALOG* catalogue, int finishType, int priceGroup, int index, int32_t value) {
    if (!catalogue || catalogue->IsOnDemand()) return 0;
    int n = 0;
    for (int f : Finishes(catalogue, finishType)) {
        BLOCKCHOICE* b = UseChoice(catalogue, f);
        if (!b || !(b->flags & BCF_PER_ARTICLE) || b->priceGroup != priceGroup) continue;
        // A choice without a row at this index is passed over and not counted. The index -1 skips
        // the test and goes to SetPrice as it is.
        if (index != -1 && !b->AsVariant()->GetField(index, kPriceFieldPrice)) continue;
        b->AsVariant()->SetPrice(index, value);
        ++n;
    }
    return n;
}

int CTMBR1(CATALOG* catalogue) {
    if (!catalogue || catalogue->IsOnDemand()) return 0;
    const LIST* l = catalogue->UseList(kCatListBlockChoices);
    // Reads the list afresh on each call, so codes given earlier in the same run count as taken.
    // Letter case makes no difference.
    auto used = [&](const char* code) {
        for (int i = 0; i < l->count; ++i) {
            BLOCKCHOICE b;
            if (!ReadChoice(catalogue, i, &b)) continue;
            const std::string own(b.code, strnlen(b.code, sizeof b.code));
            if (CATALOG_EqualNoCase(own.c_str(), code)) return true;
        }
        return false;
    };
    // The counter runs on through the whole pass and is not reset for each choice.
    int next = 1;
    for (int i = 0; i < l->count; ++i) {
        BLOCKCHOICE b;
        if (!ReadChoice(catalogue, i, &b) || b.code[0] != 0) continue;
        char code[16];
        // Tries numbers until one is free: if _0001 and _0002 are taken, the first blank choice
        // gets _0003 and the next one starts at _0004. The limit on the counter ends the search.
        do
            std::snprintf(code, sizeof code, "_%04d", next++);
        while (used(code) && next < 100000);
        std::memset(b.code, 0, sizeof b.code);
        // At most one byte less than the field is copied, so the zeroed field keeps its closing
        // zero.
        std::memcpy(b.code, code, std::min(std::strlen(code), sizeof b.code - 1));
        // Flags and slots are unchanged, so CTBC3 finds no conflict and no decors to drop; just
        // the code differs.
        if (!CTBC3(catalogue, &b, i, 0)) return 0;
    }
    return 1;
}

int CATALOG::AddBlockOption(const void* option, const LIST* choices) {
    if (!option || !choices || choices->itemSize != int(sizeof(BLOCKCHOICE))) return 0;
    LSSHORT ranks;
    ranks.Create(kLsShortStep, 2);
    int ok = 1;
    for (int i = 0; i < choices->count && ok; ++i) {
        ok = AddItemInCluster(kCatListBlockChoices, choices->UseItem(i));
        // An appended choice takes the last rank, so this is the rank of the one just added. It is
        // stored only if the addition worked.
        const int16_t r = int16_t(UseList(kCatListBlockChoices)->count - 1);
        ok = ok && ranks.AddItem(&r);
    }
    // The finish type comes last because D2120 accepts only ranks of existing choices.
    ok = ok && D2120(this, static_cast<const OPTION*>(option), &ranks);
    ranks.Destroy();
    return ok;
}

// Either output may be null: with a null `choices` just the record is fetched. Otherwise the list
// is emptied and refilled in the order of the type's cluster.
int CATALOG::GetBlockFinishTypeWithChoices(int rank, void* option, LIST* choices) const {
    OPTION o;
    if (!ReadOption(this, rank, &o)) return 0;
    if (option) std::memcpy(option, &o, sizeof o);
    if (!choices) return 1;
    if (choices->itemSize != int(sizeof(BLOCKCHOICE))) choices->Create(8, sizeof(BLOCKCHOICE));
    choices->count = 0;
    for (int f : Finishes(this, rank)) {
        BLOCKCHOICE b;
        if (!ReadChoice(this, f, &b)) return 0;
        // The copy does not share the choice's price list.
        std::memset(b.prices, 0, sizeof b.prices);
        if (!choices->AddItem(&b)) return 0;
    }
    return 1;
}

// Writes one line per element with reference, handing and price, separated by tabs. Choices that
// are not priced per article have no rows and are refused.
int CATALOG::ExportBlockChoicePrices(int choice, const char* path) const {
    BLOCKCHOICE c;
    if (!path || !ReadChoice(this, choice, &c) || !(c.flags & BCF_PER_ARTICLE)) return 0;
    // Without a single owning finish type this is taken as negative, no line is gathered, and an
    // empty text is written.
    const int type = GetOnlyFinishTypeOfChoice(choice);
    const bool own = (optionFlags & CATOPT_CHOICE_VARIANTS) != 0;
    const LIST* blocks = UseList(kCatListBlocks);
    const VLIST* elements = UseVList(kCatListElements);
    std::string text;
    for (int b = 0; type >= 0 && b < blocks->count; ++b) {
        BLOCK r;
        std::memcpy(&r, blocks->UseItem(b), sizeof r);
        // Only the block's first finish-type slot counts here, as in GetElementBlockFinishes.
        if (!(r.flags & BLOCKF_PRICED) || r.finishTypes[0] != type) continue;
        INDEX d{0, 0};
        elements->UseCluster(&d, b);
        for (int k = 0; k < d.count; ++k) {
            const auto* e = static_cast<const char*>(elements->items.UseItem(d.first + k));
            // The block's base plus the element's position gives the price row: with a base of 10,
            // the third element reads row 12. UpdateOptionOffsets must have run after changes to
            // the blocks' finishes for this to hold.
            const int index = r.optionPriceBase + k;
            std::string reference(e, strnlen(e, 31));
            // With choice variants on, a reference kept in the price row replaces the element's
            // own. It is cut at 15 characters, against 31 for the element's.
            if (own)
                if (const auto* p = static_cast<const char*>(
                        c.AsVariant()->GetField(index, kPriceFieldReference)))
                    reference.assign(p, strnlen(p, 15));
            text += reference + "\t" + CATALOG_ElementHanding(e) + "\t" +
                    CATALOG_PriceFileText(c.AsVariant()->GetPrice(index)) + "\r\n";
        }
    }
    return CATALOG_WriteTextFile(path, text);
}

int CATALOG::IsASampleBlockOption(int rank) const {
    OPTION o;
    return ReadOption(this, rank, &o) && o.kind != 0 && (o.flags & OPTF_SAMPLE) ? 1 : 0;
}

// Lists finish type and choice pairs in type order. Kind 0 always gives an empty list, because
// IsASampleBlockOption refuses types of that kind.
int CATALOG::GetSampleBlockChoices(int kind, LIST* pairs) const {
    if (!pairs) return 0;
    if (pairs->itemSize != int(sizeof(FINISHPAIR))) pairs->Create(16, sizeof(FINISHPAIR));
    pairs->count = 0;
    for (int t = 0; t < UseList(kCatListBlockFinishTypes)->count; ++t) {
        OPTION o;
        if (!ReadOption(this, t, &o) || o.kind != kind || !IsASampleBlockOption(t)) continue;
        for (int f : Finishes(this, t)) {
            const FINISHPAIR p{int16_t(t), int16_t(f)};
            if (!pairs->AddItem(&p)) return 0;
        }
    }
    return 1;
}

int CATALOG::GetSampleBlockChoicesOfChoice(int choice, LIST* pairs) const {
    if (!pairs) return 0;
    int type = -1, n = 0;
    // Counts the finish types offering the choice and keeps the first. Generic types count as
    // well, so a choice listed in an ordinary and a generic type has two.
    for (int t = 0; t < UseList(kCatListBlockFinishTypes)->count; ++t)
        if (Offers(this, t, choice) && n++ == 0) type = t;
    OPTION o;
    // Without exactly one finish type the kind is not settled; the answer is then an empty list
    // and still 1.
    if (n != 1 || !ReadOption(this, type, &o)) {
        if (pairs->itemSize != int(sizeof(FINISHPAIR))) pairs->Create(16, sizeof(FINISHPAIR));
        pairs->count = 0;
        return 1;
    }
    return GetSampleBlockChoices(o.kind, pairs);
}

int CATALOG::ReplaceWithSampleChoices(int kind, int finishType) {
    if (!IsUnflatForm() || IsOnDemand()) return 0;
    if (finishType < 0 || finishType >= UseList(kCatListBlockFinishTypes)->count) return 0;
    LIST pairs;
    pairs.Create(16, sizeof(FINISHPAIR));
    if (!GetSampleBlockChoices(kind, &pairs)) {
        pairs.Destroy();
        return 0;
    }
    // The copies are taken before anything moves, each with its prices.
    std::vector<BLOCKCHOICE> copies;
    // The header in a copied record still refers to the original's rows, so the rows are kept as
    // bytes of their own. They have to outlast the removals below, which may take the samples
    // themselves away.
    std::vector<std::vector<uint8_t>> prices;
    for (int i = 0; i < pairs.count; ++i) {
        FINISHPAIR p;
        pairs.GetItem(&p, i, 0);
        BLOCKCHOICE b;
        if (!ReadChoice(this, p.choice, &b)) continue;
        const LIST l = PriceListOf(b);
        // A list without storage gives a range of length zero.
        prices.emplace_back(static_cast<const uint8_t*>(l.UseItems()),
                            static_cast<const uint8_t*>(l.UseItems()) +
                                (l.UseItems() ? size_t(l.count) * size_t(l.itemSize) : 0));
        copies.push_back(b);
    }
    pairs.Destroy();
    std::vector<int> old = Finishes(this, finishType);
    // Highest rank first: removing 6, then 5, then 4 never shifts one that is still to go.
    std::sort(old.rbegin(), old.rend());
    // The last entry is the lowest rank after this sort, so the new choices start where the old
    // ones did. With nothing to replace they go to the end.
    int at = old.empty() ? UseList(kCatListBlockChoices)->count : old.back();
    for (int r : old)
        if (!RemoveItemsInCluster(kCatListBlockChoices, -1, r, 1)) return 0;
    std::vector<int16_t> ranks;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!InsertItemInCluster(kCatListBlockChoices, &copies[i], -1, at)) return 0;
        if (BLOCKCHOICE* b = UseChoice(this, at)) {
            LIST l = b->AsVariant()->GetList();
            // The saved bytes are put back only if they make a whole number of rows of the new
            // choice's item size; otherwise its list stays as the insertion left it.
            if (l.itemSize > 0 && !prices[i].empty() && prices[i].size() % size_t(l.itemSize) == 0)
                l.SetItems(prices[i].data(), int(prices[i].size() / size_t(l.itemSize)));
            b->AsVariant()->SetList(l);
        }
        ranks.push_back(int16_t(at++));
    }
    // The cluster is written last, with the ranks gathered during the insertions. Without samples
    // the finish type ends up with an empty cluster.
    VLIST* v = UseVList(kCatListBlockFinishTypeChoices);
    return v->PutCluster(ranks.empty() ? nullptr : ranks.data(), int(ranks.size()), finishType);
}

// Compares kind, flags and the choices in the same order; the name of the finish type plays no
// part. The first match wins.
int CATALOG::FindEqualBlockFinishType(const void* head, const void* choices, int count,
                                      int* rank) const {
    if (rank) *rank = -1;
    // Null choices are accepted with a count of 0, which then matches a finish type without
    // finishes.
    if (!head || (count > 0 && !choices)) return 0;
    OPTION h;
    std::memcpy(&h, head, sizeof h);
    for (int t = 0; t < UseList(kCatListBlockFinishTypes)->count; ++t) {
        OPTION o;
        if (!ReadOption(this, t, &o) || o.kind != h.kind || o.flags != h.flags) continue;
        const std::vector<int> f = Finishes(this, t);
        if (int(f.size()) != count) continue;
        bool same = true;
        for (int i = 0; i < count && same; ++i) {
            BLOCKCHOICE a, b;
            // The input is a plain array of records, and each one is copied out before its fields
            // are read.
            std::memcpy(static_cast<void*>(&b), static_cast<const char*>(choices) + i * sizeof b,
                        sizeof b);
            same = ReadChoice(this, f[size_t(i)], &a) && EqualChoices(a, b);
        }
        if (same) {
            if (rank) *rank = t;
            return 1;
        }
    }
    return 0;
}

// The rank given back is that of the choice, not of the finish type. An equal choice that no
// finish type of this kind offers is passed over for the next equal one.
int CATALOG::FindEqualBlockChoiceOfKind(int kind, const void* choice, int* rank) const {
    if (rank) *rank = -1;
    if (!choice) return 0;
    BLOCKCHOICE want;
    std::memcpy(static_cast<void*>(&want), choice, sizeof want);
    for (int c = 0; c < UseList(kCatListBlockChoices)->count; ++c) {
        BLOCKCHOICE b;
        if (!ReadChoice(this, c, &b) || !EqualChoices(b, want)) continue;
        for (int t = 0; t < UseList(kCatListBlockFinishTypes)->count; ++t) {
            OPTION o;
            if (ReadOption(this, t, &o) && o.kind == kind && Offers(this, t, c)) {
                if (rank) *rank = c;
                return 1;
            }
        }
    }
    return 0;
}

int CATALOG::GetGenericBlockFinishTypes(LIST* options) const {
    if (!options) return 0;
    if (options->itemSize != int(sizeof(OPTION))) options->Create(8, sizeof(OPTION));
    options->count = 0;
    for (int t = 0; t < UseList(kCatListBlockFinishTypes)->count; ++t) {
        OPTION o;
        // Generic types of kind 0 are left out.
        if (ReadOption(this, t, &o) && (o.flags & OPTF_GENERIC) && o.kind != 0 &&
            !options->AddItem(&o))
            return 0;
    }
    return 1;
}

// Returns the first family that lists the finish type, with its place inside that family's
// cluster. Both are -1 when there is none.
int CATALOG::FindFamilyOfFinishType(int finishType, int* position) const {
    if (position) *position = -1;
    const VLIST* v = UseVList(kCatListFamilyFinishTypes);
    for (int f = 0; v && finishType >= 0 && f < v->clusters.count; ++f) {
        int32_t n = 0;
        const auto* items = static_cast<const uint8_t*>(v->UseCluster(f, &n));
        for (int i = 0; items && i < n; ++i)
            if (orvex::ItemGet<int16_t>(items, 2 * i) == finishType) {
                if (position) *position = i;
                return f;
            }
    }
    return -1;
}

int CATALOG::BlockOffersChoice(int choice, int block) const {
    const LIST* l = UseList(kCatListBlocks);
    if (block < 0 || block >= l->count || choice < 0) return 0;
    BLOCK b;
    std::memcpy(&b, l->UseItem(block), sizeof b);
    // A slot below 0 is empty; the others are tried in turn until one offers the choice.
    for (int k = 0; k < 8; ++k)
        if (b.finishTypes[k] >= 0 && Offers(this, b.finishTypes[k], choice)) return 1;
    return 0;
}

int CATALOG::GetElementBlockFinishes(int element, LSSHORT* finishes) const {
    const VLIST* e = UseVList(kCatListElements);
    if (!e || element < 0 || element >= e->items.count) return 0;
    // Element ranks run through the blocks together, and each block has one cluster of elements,
    // so the cluster holding the element is its block.
    const int block = e->GetClusterRank(element, 0);
    if (block < 0 || block >= UseList(kCatListBlocks)->count) return 0;
    BLOCK b;
    std::memcpy(&b, UseList(kCatListBlocks)->UseItem(block), sizeof b);
    // Just the first slot is looked at: a block with that slot empty gives 0 and leaves the
    // caller's list as it was.
    if (b.finishTypes[0] < 0) return 0;
    FillShorts(finishes, Finishes(this, b.finishTypes[0]));
    return 1;
}

int CATALOG::GetBlockChoicePriceItem(int choice, int index, void* item, HFILE file) const {
    if (!item) return 0;
    auto* o = static_cast<uint8_t*>(item);
    // The buffer must hold kPriceItemBuffer bytes whatever the real item size is, because the
    // whole of it is cleared before the checks.
    std::memset(o, 0, kPriceItemBuffer);
    const LIST* l = UseList(kCatListBlockChoices);
    BLOCKCHOICE b;
    // GetItem takes the file handle, so this read works without the choice being in memory, which
    // ReadChoice could not do.
    if (choice < 0 || choice >= l->count || l->itemSize != int(sizeof b) ||
        !l->GetItem(&b, choice, file))
        return 0;
    if (!(b.flags & BCF_PER_ARTICLE)) {
        // A choice with a single price has no row to give; the caller gets kNoPrice in the first
        // four bytes and success.
        orvex::ItemPut<int32_t>(o, 0, kNoPrice);
        return 1;
    }
    const LIST prices = PriceListOf(b);
    // Items larger than the buffer are refused before anything is read into it.
    if (prices.itemSize <= 0 || prices.itemSize > kPriceItemBuffer) return 0;
    return prices.GetItem(o, index, file);
}

int CATALOG::SameBlockChoiceCode(int a, int b) const {
    // The rank -1 matches nothing, not even another -1, so this test must come before the one for
    // equal ranks.
    if (a == -1 || b == -1) return 0;
    if (a == b) return 1;
    BLOCKCHOICE x, y;
    if (!ReadChoice(this, a, &x) || !ReadChoice(this, b, &y)) return 0;
    const std::string cx(x.code, strnlen(x.code, 9)), cy(y.code, strnlen(y.code, 9));
    return CATALOG_EqualNoCase(cx.c_str(), cy.c_str()) ? 1 : 0;
}

int CATALOG::GetBlockFinishTypeDisplayName(int rank, char* buffer, int size) const {
    OPTION o;
    if (!buffer || size <= 0 || !ReadOption(this, rank, &o)) return 0;
    const std::string name(o.name, strnlen(o.name, sizeof o.name));
    // Names of unchained types are shown as they are, cut to the buffer's size.
    if (!(o.flags & OPTF_CHAINED)) {
        std::snprintf(buffer, size_t(size), "%s", name.c_str());
        return 1;
    }
    // Its number among the chained finish types of its owner with its kind (or its name).
    const int owner = FindFamilyOfFinishType(rank, nullptr);
    // The third chained type of the same kind and family, named Oak, shows as "> Oak (3)". The
    // loop includes the type itself, so the number starts at 1. Types in no family share the owner
    // -1 and are numbered together.
    int n = 0;
    for (int t = 0; t <= rank; ++t) {
        OPTION p;
        if (!ReadOption(this, t, &p) || !(p.flags & OPTF_CHAINED)) continue;
        if (FindFamilyOfFinishType(t, nullptr) != owner) continue;
        // Kind 0 does not tell types apart, so those are matched by name instead.
        const bool same = o.kind != 0
                              ? p.kind == o.kind
                              : p.kind == 0 && std::strncmp(p.name, o.name, sizeof o.name) == 0;
        if (same) ++n;
    }
    std::snprintf(buffer, size_t(size), "> %s (%d)", name.c_str(), n);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Generic finish types

int CATALOG_ResetGenericOptions(CATALOG* catalogue) {
    if (!catalogue) return 0;
    // Nothing is rebuilt here, yet the result is success, unlike in CATALOG_EmptyGenericOptions.
    if (catalogue->IsOnDemand()) return 1;
    for (int t = 0; t < catalogue->UseList(kCatListBlockFinishTypes)->count; ++t) {
        OPTION g;
        if (!ReadOption(catalogue, t, &g) || !(g.flags & OPTF_GENERIC)) continue;
        struct Entry {
            std::string code;
            int16_t rank;
        };
        std::vector<Entry> gathered;
        for (int o = 0; o < catalogue->UseList(kCatListBlockFinishTypes)->count; ++o) {
            OPTION p;
            // Sources are the types of the same kind that are not generic, standard or sample.
            if (!ReadOption(catalogue, o, &p) || p.kind != g.kind ||
                (p.flags & (OPTF_GENERIC | OPTF_STANDARD | OPTF_SAMPLE)))
                continue;
            for (int f : Finishes(catalogue, o)) {
                BLOCKCHOICE b;
                if (!ReadChoice(catalogue, f, &b)) continue;
                const std::string code(b.code, strnlen(b.code, sizeof b.code));
                bool seen = false;
                // The first choice met with a code stands for it, and letter case counts. Choices
                // 4, 7 and 9 with codes B, A and B give the ranks 7, 4 after sorting.
                for (const Entry& e : gathered)
                    seen |= e.code == code;
                if (!seen) gathered.push_back({code, int16_t(f)});
            }
        }
        std::stable_sort(gathered.begin(), gathered.end(),
                         [](const Entry& a, const Entry& b) { return a.code < b.code; });
        LSSHORT ranks;
        ranks.Create(kLsShortStep, 2);
        int ok = 1;
        for (const Entry& e : gathered)
            ok = ok && ranks.AddItem(&e.rank);
        // The record goes back unchanged with its new finishes. Being generic, it passes the
        // per-article check in D2122.
        ok = ok && D2122(catalogue, &g, &ranks, t);
        ranks.Destroy();
        if (!ok) return 0;
    }
    return 1;
}

// Clears the lists of the generic types but keeps the types themselves, so other ranks do not
// move. CATALOG_ResetGenericOptions can fill them again.
int CATALOG_EmptyGenericOptions(CATALOG* catalogue) {
    if (!catalogue || catalogue->IsOnDemand()) return 0;
    VLIST* v = catalogue->UseVList(kCatListBlockFinishTypeChoices);
    for (int t = 0;
         v && t < catalogue->UseList(kCatListBlockFinishTypes)->count && t < v->clusters.count; ++t)
        if (IsGeneric(catalogue, t) && !v->ClearCluster(t)) return 0;
    return 1;
}

// Not const, because the last test empties the generic lists for a moment. The tests run from
// families to blocks to generic types, and the first failure ends with 0.
int CATALOG::IsBlockFinishTypeSetConsistent() {
    if (IsOnDemand()) return 0;
    // The families' finish types, taken together in family order, rise strictly.
    const LIST* familyTypes = UseList(kCatListFamilyFinishTypes);
    int last = -1;
    for (int i = 0; familyTypes && i < familyTypes->count; ++i) {
        const int16_t t =
            orvex::ItemGet<int16_t>(static_cast<const uint8_t*>(familyTypes->UseItem(i)), 0);
        // Families listing 0, 2 and 5 pass; 0, 2 and 2 fail, as a type may belong to one place
        // only. Starting from -1 also refuses negative entries.
        if (t <= last) return 0;
        last = t;
        if (IsGeneric(this, t)) return 0;
    }
    const LIST* blocks = UseList(kCatListBlocks);
    for (int b = 0; b < blocks->count; ++b) {
        BLOCK r;
        std::memcpy(&r, blocks->UseItem(b), sizeof r);
        // Blocks may name ordinary types only; empty slots are skipped.
        for (int k = 0; k < 8; ++k)
            if (r.finishTypes[k] >= 0 && IsGeneric(this, r.finishTypes[k])) return 0;
    }
    const int types = UseList(kCatListBlockFinishTypes)->count;
    for (int t = 0; t < types; ++t) {
        OPTION g;
        // A generic type with an empty list needs no ordinary partner. One with finishes must have
        // a type of its kind that they can come from.
        if (!ReadOption(this, t, &g) || !(g.flags & OPTF_GENERIC) || Finishes(this, t).empty())
            continue;
        bool ordinary = false;
        for (int o = 0; o < types && !ordinary; ++o) {
            OPTION p;
            ordinary = ReadOption(this, o, &p) && p.kind == g.kind &&
                       !(p.flags & (OPTF_GENERIC | OPTF_STANDARD));
        }
        if (!ordinary) return 0;
    }
    // Without the generic lists, choice n is item n of VLIST 19/20. The lists come back after.
    VLIST* v = UseVList(kCatListBlockFinishTypeChoices);
    // A full copy is needed because the clearing works on the live list.
    VLIST saved;
    saved.Create(16, 2, 4);
    if (!saved.Copy(v)) {
        saved.Destroy();
        return 0;
    }
    int ok = CATALOG_EmptyGenericOptions(this);
    if (ok) {
        const int choices = UseList(kCatListBlockChoices)->count;
        // The totals are compared first, so the loop reads no item beyond the end. Equal totals
        // and item i holding i together mean that each choice is offered once, in order.
        ok = v->items.count == choices;
        for (int i = 0; ok && i < choices; ++i)
            ok = orvex::ItemGet<int16_t>(static_cast<const uint8_t*>(v->items.UseItem(i)), 0) == i;
    }
    // Puts the original lists back whether the test passed or not; `saved` then holds the emptied
    // version and is destroyed.
    std::swap(*v, saved);
    saved.Destroy();
    return ok ? 1 : 0;
}

int CATALOG::MakeGenericKindsUnique() {
    if (IsOnDemand()) return 0;
    LIST* l = UseList(kCatListBlockFinishTypes);
    for (int t = 0; t < l->count; ++t) {
        OPTION g;
        if (!ReadOption(this, t, &g) || !(g.flags & OPTF_GENERIC)) continue;
        auto usedBy = [&](int kind, int except) {
            for (int o = 0; o < l->count; ++o) {
                OPTION p;
                if (o != except && ReadOption(this, o, &p) && (p.flags & OPTF_GENERIC) &&
                    p.kind == kind)
                    return true;
            }
            return false;
        };
        // Kinds are read from the live list, so of two generic types with kind 7 the earlier one
        // changes and the later one keeps 7.
        if (g.kind != 0 && !usedBy(g.kind, t)) continue;
        int kind = 100;
        // Tries 100 to 254 here; 255 is left to the test below, which fails if that one is taken
        // as well. The -1 excludes no type.
        while (kind < 255 && usedBy(kind, -1))
            ++kind;
        if (usedBy(kind, -1)) return 0;
        // The kind is written through its byte position in the record, so a change to the layout
        // of OPTION has to be followed here.
        static_cast<uint8_t*>(l->UseItem(t))[30] = uint8_t(kind);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Copies between catalogues

namespace {

// Copies the source choice's price items into the target choice's list.
int CopyPrices(CATALOG* target, int targetRank, const CATALOG* source, int sourceRank) {
    BLOCKCHOICE s;
    BLOCKCHOICE* t = UseChoice(target, targetRank);
    if (!t || !ReadChoice(source, sourceRank, &s)) return 0;
    const LIST from = PriceListOf(s);
    LIST to = t->AsVariant()->GetList();
    int ok = 1;
    // A source without rows leaves the target's own list as it is.
    if (from.count > 0 && from.UseItems()) {
        LIST copy;
        copy.Create(10, from.itemSize);
        // The rows are converted to the target's entry size in a separate copy, since the two
        // catalogues may use different ones.
        ok = copy.SetItems(from.UseItems(), from.count) &&
             target->ConvertPriceList(&copy, target->GetChoicePriceEntrySize());
        if (ok) {
            // The old rows go only after the conversion has worked, so a failure keeps the
            // target's prices. The storage of `copy` then belongs to the target choice and is not
            // destroyed here.
            to.Destroy();
            to = copy;
        } else {
            copy.Destroy();
        }
    }
    t->AsVariant()->SetList(to);
    return ok;
}

// Needed ahead because CopyChoice and CopyType call each other, a choice's sub-options being
// finish types themselves.
int CopyType(CATALOG* target, const CATALOG* source, int rank, int reuse, int* created, int depth);

int CopyChoice(CATALOG* target, int targetRank, const CATALOG* source, int rank, int depth) {
    BLOCKCHOICE b;
    // Sub-options can lead back to a type already being copied; the depth limit ends such a loop.
    if (depth > 16 || !ReadChoice(source, rank, &b)) return 0;
    for (int k = 0; k < 6; ++k) {
        if (b.subOptions[k] < 0) continue;
        int created = 0;
        // Source ranks mean nothing in the target, so each is replaced by the rank of an equal or
        // newly copied finish type. A failed copy gives -1, which leaves the sub-option empty.
        b.subOptions[k] =
            int16_t(CopyType(target, source, b.subOptions[k], 1, &created, depth + 1));
    }
    // The header still refers to the source catalogue's rows. It is cleared so that the target
    // does not take them over; CopyPrices then brings copies.
    std::memset(b.prices, 0, sizeof b.prices);
    if (!CTBC3(target, &b, targetRank, 0)) return 0;
    return CopyPrices(target, targetRank, source, rank);
}

int CopyType(CATALOG* target, const CATALOG* source, int rank, int reuse, int* created, int depth) {
    if (created) *created = 0;
    OPTION head;
    if (depth > 16 || !ReadOption(source, rank, &head)) return -1;
    // Finish types of kind 0 can be copied only when they carry the standard flag.
    if (head.kind == 0 && !(head.flags & OPTF_STANDARD)) return -1;
    const std::vector<int> choices = Finishes(source, rank);
    if (reuse) {
        // The search for an equal type starts at the first finish type of the last family, so
        // lower-ranked ones are not reused. Without families it starts at 0.
        int from = 0;
        if (const VLIST* fam = target->UseVList(kCatListFamilyFinishTypes);
            fam && fam->clusters.count > 0) {
            int32_t n = 0;
            const auto* items =
                static_cast<const uint8_t*>(fam->UseCluster(fam->clusters.count - 1, &n));
            if (items && n > 0) from = orvex::ItemGet<int16_t>(items, 0);
        }
        for (int t = std::max(from, 0); t < target->UseList(kCatListBlockFinishTypes)->count; ++t) {
            OPTION o;
            if (!ReadOption(target, t, &o) || std::memcmp(&o, &head, sizeof o) != 0) continue;
            const std::vector<int> theirs = Finishes(target, t);
            if (theirs.size() != choices.size()) continue;
            bool same = true;
            for (size_t i = 0; i < choices.size() && same; ++i) {
                BLOCKCHOICE a, b;
                // EqualChoices compares sub-options by rank, so a type with sub-options is reused
                // only if both catalogues number them alike.
                same = ReadChoice(target, theirs[i], &a) && ReadChoice(source, choices[i], &b) &&
                       EqualChoices(a, b);
            }
            if (same) return t;
        }
    }
    LSSHORT ranks;
    ranks.Create(kLsShortStep, 2);
    std::vector<std::pair<int, int>> made; // {target rank, source rank}
    int ok = 1;
    for (int c : choices) {
        BLOCKCHOICE b;
        ok = ReadChoice(source, c, &b);
        if (!ok) break;
        std::memset(b.prices, 0, sizeof b.prices);
        ok = target->AddItemInCluster(kCatListBlockChoices, &b);
        // The addition appends, so the new choice has the last rank.
        const int16_t r = int16_t(target->UseList(kCatListBlockChoices)->count - 1);
        ok = ok && ranks.AddItem(&r) && CopyPrices(target, r, source, c);
        if (!ok) break;
        // The pairs are kept for the pass over the sub-options, which has to wait until the finish
        // type itself exists.
        made.push_back({r, c});
    }
    ok = ok && target->AddItemInCluster(kCatListBlockFinishTypes, &head, &ranks, 0);
    ranks.Destroy();
    if (!ok) return -1;
    // Taken now, because copying sub-options below may append more finish types and the count
    // would no longer point at this one.
    const int result = target->UseList(kCatListBlockFinishTypes)->count - 1;
    if (created) *created = 1;
    // The new choices' own sub-options come along.
    for (const auto& [t, s] : made) {
        BLOCKCHOICE b;
        if (ReadChoice(source, s, &b)) {
            // The added choice still carries the source's sub-option ranks at this point;
            // CopyChoice writes it again with the target's. Choices without sub-options need no
            // second pass.
            bool any = false;
            for (int k = 0; k < 6; ++k)
                any |= b.subOptions[k] >= 0;
            if (any && !CopyChoice(target, t, source, s, depth + 1)) return -1;
        }
    }
    return result;
}

} // namespace

// Gives the rank in the target or -1. With `reuse` an equal type already there is returned and
// `created` stays 0, so the caller can tell the two cases apart.
int CATALOG::CopyBlockFinishType(CATALOG* target, const CATALOG* source, int rank, int reuse,
                                 int* created) {
    if (!target || !source || target->IsOnDemand()) return -1;
    return CopyType(target, source, rank, reuse, created, 0);
}

// Overwrites the choice already at `targetRank`; it does not add one.
int CATALOG::CopyBlockChoice(CATALOG* target, int targetRank, const CATALOG* source, int rank) {
    if (!target || !source || target->IsOnDemand()) return 0;
    return CopyChoice(target, targetRank, source, rank, 0);
}
