// The depth-sorted list: order by descending key, newest first among equal keys, draining from
// either end, the full list's replacement rule and render modules' order.
#include "render2d/depth_sorted_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render2d/render_module.h"
#include "render2d/render_modules.h"
#include "render2d/sprite_drawer.h"

namespace {

// Empties the list as it reads it, so a caller that wants to look at the same entries again must
// insert them again.
std::vector<int> DrainFront(DepthSortedList& list) {
    std::vector<int> out;
    DepthSortedList::Entry e;
    while (list.PopFront(&e)) out.push_back(e.index);
    return out;
}

TEST(DepthSortedList, FarFirstAndNewestFirstAmongEqualKeys) {
    auto list = std::make_unique<DepthSortedList>();
    const float keys[] = {0.5f, 1.0f, 0.5f, 0.25f, 1.0f, 0.5f};
    for (int i = 0; i < 6; ++i) list->Insert(5, i, keys[i]);
    EXPECT_EQ(list->Count(), 6);
    // Key 1.0 was inserted as 1 and 4, so 4 comes first; key 0.5 as 0, 2 and 5, giving 5, 2, 0;
    // key 0.25 comes last with 3.
    EXPECT_EQ(DrainFront(*list), (std::vector<int>{4, 1, 5, 2, 0, 3}));
    EXPECT_EQ(list->Count(), 0);
    for (int i = 0; i < 6; ++i) list->Insert(5, i, keys[i]);
    std::vector<int> back;
    DepthSortedList::Entry e;
    while (list->PopBack(&e)) back.push_back(e.index);
    EXPECT_EQ(back, (std::vector<int>{3, 0, 2, 5, 1, 4}));
}

// Against a model: entries sorted by descending key, newest first among equal keys, through
// runs of equal keys, interleaved keys and removals at both ends.
TEST(DepthSortedList, MatchesAModelThroughInsertsAndRemovals) {
    auto list = std::make_unique<DepthSortedList>();
    struct Item {
        float key;
        int index;
    };
    std::vector<Item> model;  // in drawing order
    const float keys[] = {1.0f, 0.0625f, 0.953125f, 0.5f, 0.75f, 0.8125f, 1.0f / 1048576};
    std::uint32_t seed = 12345;
    auto next = [&] {
        // The fixed seed and the wrapping unsigned arithmetic make each run repeat the same steps,
        // so a failure can be reproduced. The result is taken from the upper bits because the low
        // bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    DepthSortedList::Entry e;
    for (int step = 0; step < 5000; ++step) {
        const std::uint32_t r = next();
        // About one step in ten pops from each end and the rest insert. A pop drawn while the
        // model is empty falls through to an insert; an insert drawn at capacity does nothing, so
        // the replacement rule of a full list stays out of this test.
        if (r % 10 == 0 && !model.empty()) {
            ASSERT_TRUE(list->PopFront(&e));
            EXPECT_EQ(e.index, model.front().index);
            model.erase(model.begin());
        } else if (r % 10 == 1 && !model.empty()) {
            ASSERT_TRUE(list->PopBack(&e));
            EXPECT_EQ(e.index, model.back().index);
            model.pop_back();
        } else if (static_cast<int>(model.size()) < DepthSortedList::kCapacity) {
            // Runs: usually the same key as before.
            static int k = 0;
            if (r % 3 == 0) k = static_cast<int>(next() % 7);
            const float key = keys[k];
            list->Insert(5, step, key);
            // The search stops at the first item whose key is not greater, so a new item goes in
            // front of older ones with an equal key.
            auto at = model.begin();
            while (at != model.end() && at->key > key) ++at;
            model.insert(at, Item{key, step});
        }
        ASSERT_EQ(list->Count(), static_cast<int>(model.size()));
    }
    for (const Item& item : model) {
        ASSERT_TRUE(list->PopFront(&e));
        EXPECT_EQ(e.index, item.index);
        EXPECT_EQ(e.key, item.key);
    }
    EXPECT_FALSE(list->PopFront(&e));
}

TEST(DepthSortedList, AFullListDropsItsNearestForAKeyNotNearer) {
    auto list = std::make_unique<DepthSortedList>();
    // Keys rise with the index, so index 0 with key 0.5 is the nearest entry and sits at the back.
    for (int i = 0; i < DepthSortedList::kCapacity; ++i) list->Insert(2, i, 0.5f + i * 1e-4f);
    EXPECT_EQ(list->Count(), DepthSortedList::kCapacity);
    list->Insert(2, 9000, 0.1f);  // nearer than everything: not queued
    list->Insert(2, 9001, 0.5f);  // equal to the nearest: replaces it
    EXPECT_EQ(list->Count(), DepthSortedList::kCapacity);
    DepthSortedList::Entry e;
    ASSERT_TRUE(list->PopBack(&e));
    // Entry 0 gave way to 9001, so index 1 with key 0.5001 follows it from the back. Had 9000 been
    // queued, it would have come out first.
    EXPECT_EQ(e.index, 9001);
    ASSERT_TRUE(list->PopBack(&e));
    EXPECT_EQ(e.index, 1);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_FALSE(list->PopFront(&e));
}

TEST(DepthSortedList, KeysFromPriorities) {
    // The values fit (0x100000 - priority) / 0x100000: 0xF0000 leaves 0x10000, which is 1/16 or
    // 0.0625. One past 0x100000 the unsigned difference wraps to 0xFFFFFFFF, giving about 4096.
    EXPECT_EQ(DepthKey(0), 1.0f);
    EXPECT_EQ(DepthKey(0xFFFFF), 1.0f / 1048576);
    EXPECT_EQ(DepthKey(0x100000), 0.0f);
    EXPECT_EQ(DepthKey(0xF0000), 0.0625f);
    EXPECT_EQ(DepthKey(0xC000), 0.953125f);
    EXPECT_GT(DepthKey(0x100001), 4000.0f);  // wraps far behind everything
}

// Appends "u" or "d" and its name to a log shared by several modules, so one string shows the
// order of all calls. It does not own the log, which must outlive it.
class RecordingModule : public RenderModule {
  public:
    RecordingModule(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
    void Update() override { *log_ += "u" + name_; }
    void Draw() override { *log_ += "d" + name_; }

  private:
    std::string name_;
    std::string* log_;
};

TEST(RenderModules, AscendingPriorityThenRegistrationOrder) {
    std::string log;
    {
        RecordingModule high("C", &log), a("A", &log), b("B", &log);
        high.Register(0x9000);
        a.Register(0x100);
        b.Register(0x100);
        b.Register(0x100);  // already listed: stays where it is
        RenderModules::UpdateAll();
        RenderModules::DrawAll();
        // C was registered first but has the highest priority number, so it runs last. All updates
        // finish before the first draw.
        EXPECT_EQ(log, "uAuBuCdAdBdC");
    }
    log.clear();
    RenderModules::UpdateAll();  // destroyed modules left the list
    EXPECT_EQ(log, "");
}

}  // namespace
