// LIST beside std::vector on the operations the engine leans on: appending, inserting at the
// front and removing from the front of a 100k-item list, and sorting 100k items (the stable
// key sort also on 1,000 and 4,000).
#include "engine/base/list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kItems = 100000;

std::vector<int32_t> RandomValues(int n) {
    std::mt19937 gen(42);
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = int32_t(gen());
    return v;
}

LIST FilledList(int n) {
    LIST l;
    l.Create(kLsLongStep, 4);
    l.AddItems(nullptr, n);
    return l;
}

void BM_ListAppend(benchmark::State& state) {
    for (auto _ : state) {
        LIST l;
        l.Create(kLsLongStep, 4);
        for (int32_t i = 0; i < kItems; ++i)
            l.AddItem(&i);
        benchmark::DoNotOptimize(l.count);
        l.Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// Records the size of an object appended one at a time with the object list's growth step
// (25): the work per item stays flat from 1,000 to 100,000 items when the heap keeps room
// beyond the list's capacity.
void BM_ListAppendRecords(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<char> record(1051, 'x');
    for (auto _ : state) {
        LIST l;
        l.Create(25, int(record.size()));
        for (int i = 0; i < n; ++i)
            l.AddItem(record.data());
        benchmark::DoNotOptimize(l.count);
        l.Destroy();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListAppendRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < kItems; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// One insertion at the front of a 100k-item list (the last item goes again to keep the size).
void BM_ListInsertFront(benchmark::State& state) {
    LIST l = FilledList(kItems);
    int32_t x = 7;
    for (auto _ : state) {
        l.InsertItem(&x, 0);
        l.RemoveItem(l.count - 1);
    }
    l.Destroy();
}

void BM_VectorInsertFront(benchmark::State& state) {
    std::vector<int32_t> v(kItems);
    int32_t x = 7;
    for (auto _ : state) {
        v.insert(v.begin(), x);
        v.pop_back();
        benchmark::DoNotOptimize(v.data());
    }
}

// One removal at the front of a 100k-item list (an item is appended again to keep the size).
void BM_ListRemoveFront(benchmark::State& state) {
    LIST l = FilledList(kItems);
    int32_t x = 7;
    for (auto _ : state) {
        l.RemoveItem(0);
        l.AddItem(&x);
    }
    l.Destroy();
}

void BM_VectorRemoveFront(benchmark::State& state) {
    std::vector<int32_t> v(kItems);
    for (auto _ : state) {
        v.erase(v.begin());
        v.push_back(7);
        benchmark::DoNotOptimize(v.data());
    }
}

// Sorting 100k random 32-bit values; each round starts again from the unsorted values.
void BM_ListQuickSortOnField(benchmark::State& state) {
    std::vector<int32_t> values = RandomValues(kItems);
    LIST l;
    l.Create(kLsLongStep, 4);
    for (auto _ : state) {
        l.SetItems(values.data(), kItems);
        l.QuickSortOnField(0, 4, 3, 0);
        benchmark::DoNotOptimize(l.UseItems());
    }
    l.Destroy();
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_VectorSort(benchmark::State& state) {
    std::vector<int32_t> values = RandomValues(kItems);
    std::vector<int32_t> v;
    for (auto _ : state) {
        v = values;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The stable key sort on 4,000 items (the size at which the exchange sort it replaces took
// about 50 ms) and on 100k, beside the standard stable sort.
void BM_ListSortItems(benchmark::State& state) {
    int n = int(state.range(0));
    std::vector<int32_t> values = RandomValues(n);
    LIST l;
    l.Create(kLsLongStep, 4);
    LSTKEY key{0, 0, 3, 0};
    for (auto _ : state) {
        l.SetItems(values.data(), n);
        l.SortItems(&key, 1, 0, n);
        benchmark::DoNotOptimize(l.UseItems());
    }
    l.Destroy();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorStableSort(benchmark::State& state) {
    int n = int(state.range(0));
    std::vector<int32_t> values = RandomValues(n);
    std::vector<int32_t> v;
    for (auto _ : state) {
        v = values;
        std::stable_sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_ListAppend);
BENCHMARK(BM_VectorAppend);
BENCHMARK(BM_ListInsertFront);
BENCHMARK(BM_VectorInsertFront);
BENCHMARK(BM_ListRemoveFront);
BENCHMARK(BM_VectorRemoveFront);
BENCHMARK(BM_ListQuickSortOnField);
BENCHMARK(BM_VectorSort);
BENCHMARK(BM_ListSortItems)->Arg(1000)->Arg(4000)->Arg(kItems);
BENCHMARK(BM_VectorStableSort)->Arg(1000)->Arg(4000)->Arg(kItems);
